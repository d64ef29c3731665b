// Making folders: every missing folder of a path, and the cause when
// something that is no folder stands in the way.

#include "common/Files.h"
#include "common/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    // Entries made first: "name/" a folder, "@name>target" a link, else a file.
    void makeFolders_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("made");  // empty when it fails or was there
        QTest::addColumn<int>("error");         // 0 when it succeeds
        QTest::addColumn<bool>("inTheWay");
        QTest::addColumn<QString>("cause");
        QTest::newRow("all missing") << QStringList{} << "a/b/c" << QStringList{"a", "a/b", "a/b/c"}
                                     << 0 << false << "";
        QTest::newRow("some there") << QStringList{"a/"} << "a/b" << QStringList{"a/b"} << 0 << false
                                    << "";
        QTest::newRow("all there") << QStringList{"a/", "a/b/"} << "a/b" << QStringList{} << 0 << false
                                   << "";
        QTest::newRow("a link to a folder counts") << QStringList{"x/", "@a>x"} << "a/b"
                                                   << QStringList{"a/b"} << 0 << false << "";
        QTest::newRow("a file in its place") << QStringList{"a/", "a/b"} << "a/b" << QStringList{}
                                             << ENOTDIR << true << Texts::CauseFileInTheWay;
        QTest::newRow("a dangling link in its place") << QStringList{"@b>nowhere"} << "b"
                                                      << QStringList{} << ENOTDIR << true
                                                      << Texts::CauseFileInTheWay;
        QTest::newRow("a file above it") << QStringList{"a"} << "a/b/c" << QStringList{} << ENOTDIR
                                         << false << Texts::CauseFileInPath;
        QTest::newRow("a name too long") << QStringList{} << QString(300, 'n') << QStringList{}
                                         << ENAMETOOLONG << false << Texts::CauseNameTooLong;
    }
    void makeFolders()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, folder);
        QFETCH(QStringList, made);
        QFETCH(int, error);
        QFETCH(bool, inTheWay);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString &entry : existing) {
            if (entry.endsWith('/')) {
                QVERIFY(QDir(dir.path()).mkpath(entry));
            } else if (entry.startsWith('@')) {
                const QStringList parts = entry.mid(1).split('>');
                QVERIFY(QFile::link(dir.filePath(parts[1]), dir.filePath(parts[0])));
            } else {
                QFile file(dir.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        QStringList expected;
        for (const QString &name : made)
            expected << QDir::cleanPath(QFileInfo(dir.filePath(name)).absoluteFilePath());

        QStringList madeNow;
        try {
            MakeFolders(dir.filePath(folder), &madeNow);
            QCOMPARE(error, 0);
            QVERIFY(QFileInfo(dir.filePath(folder)).isDir());
        } catch (const FolderError &e) {
            QCOMPARE(e.error(), error);
            QCOMPARE(e.InTheWay(), inTheWay);
            QCOMPARE(e.cause(), cause);
            QCOMPARE(e.message(), Texts::CannotMakeFolder.arg(QDir(folder).dirName(), cause));
        }
        QCOMPARE(madeNow, expected);
    }

    // Only the folders that are still empty go, innermost first, so a folder
    // that somebody filled meanwhile stays with the folders above it.
    void removeEmptyFolders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList made;
        MakeFolders(dir.filePath("a/b/c"), &made);
        MakeFolders(dir.filePath("a/x"));
        RemoveEmptyFolders(made);
        QVERIFY(!QFileInfo::exists(dir.filePath("a/b")));
        QVERIFY(QFileInfo(dir.filePath("a/x")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
