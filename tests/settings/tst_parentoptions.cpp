// The parent's options: read from the system's configuration folder and the
// user's, the user's file winning key by key, every bad value ignored.

#include "settings/ParentOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the folders above path first, so callers can name a file in a tree that does not exist
// yet. A failed check returns from this helper only; the calling test runs on with the failure
// recorded.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Broken lines, bytes that are no UTF-8 and a NUL before a good line.
const char DamagedBytes[] = "[Barwiki\n\xff\xfe\x00garbage\n[Barwiki]\nklawiatura_od_startu=tak\n=\n";
// The length is given because the bytes hold a NUL, where a conversion from a plain C string would
// stop. The minus one drops the literal's own terminator.
const QByteArray Damaged(DamagedBytes, sizeof DamagedBytes - 1);

// A file's contents, or this to leave the file out.
const QByteArray NoFile = "<no file>";

} // namespace

class TestParentOptions : public QObject
{
    Q_OBJECT

private slots:
    void readsSystemThenUser_data();
    void readsSystemThenUser();
    void folderInsteadOfFileIsIgnored();
    void standardFoldersAreRead();
};

void TestParentOptions::readsSystemThenUser_data()
{
    // Each column name has to match a QFETCH or QTEST in readsSystemThenUser, and the values of
    // each row have to be streamed in the order set here.
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("warnings");

    QTest::newRow("no files: the defaults") << NoFile << NoFile << false << false << true << 0;
    QTest::newRow("empty files") << QByteArray() << QByteArray() << false << false << true << 0;
    QTest::newRow("system sets all")
        << QByteArray("[Barwiki]\npelny_ekran_wypelnia=tak\nklawiatura_od_startu=TAK\n"
                      "pytaj_przed_dodaniem=nie\n")
        << NoFile << true << true << false << 0;
    QTest::newRow("user overrides one key, the others stay the system's")
        << QByteArray("[Barwiki]\npelny_ekran_wypelnia=tak\nklawiatura_od_startu=tak\n")
        << QByteArray("[Barwiki]\nklawiatura_od_startu=nie\n") << true << false << true << 0;
    QTest::newRow("other spellings of yes and no")
        << NoFile
        << QByteArray("[Barwiki]\r\npelny_ekran_wypelnia = true\r\nklawiatura_od_startu=On\r\n"
                      "pytaj_przed_dodaniem=0\r\n")
        << true << true << false << 0;
    // Two bad values give two warnings. The first key falls back to the system's tak; the second,
    // which the system does not set, falls back to the default of true.
    QTest::newRow("a bad user value keeps the system's")
        << QByteArray("[Barwiki]\npelny_ekran_wypelnia=tak\n")
        << QByteArray("[Barwiki]\npelny_ekran_wypelnia=może\npytaj_przed_dodaniem=tak,nie\n")
        << true << false << true << 2;
    QTest::newRow("keys outside the section are not options")
        << NoFile << QByteArray("pelny_ekran_wypelnia=tak\n[Inne]\nklawiatura_od_startu=tak\n")
        << false << false << true << 0;
    // The broken heading and the line with no key pass without a warning, and the good key after
    // them still counts.
    QTest::newRow("a damaged file gives what it can")
        << NoFile
        << Damaged
        << false << true << true << 0;
}

void TestParentOptions::readsSystemThenUser()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, user);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString userFolder = dir.filePath(QStringLiteral("home/.config"));
    const QString systemFolder = dir.filePath(QStringLiteral("etc/xdg"));
    // Only NoFile skips the write. An empty QByteArray is a case of its own, a file with no bytes.
    if (system != NoFile)
        WriteFile(systemFolder + QStringLiteral("/barwiki/opcje.ini"), system);
    if (user != NoFile)
        WriteFile(userFolder + QStringLiteral("/barwiki/opcje.ini"), user);

    // The user's folder first, as the standard paths list it.
    const ParentOptions options = ReadParentOptions({userFolder, systemFolder});
    QTEST(options.FillScreen, "fill");
    QTEST(options.KeyboardFromStart, "keyboard");
    QTEST(options.AskBeforeAdding, "ask");
    QTEST(int(options.Warnings.size()), "warnings");
    // Only user files hold bad values in these rows, so a warning without the user's folder would
    // blame the wrong file.
    for (const QString &warning : options.Warnings)
        QVERIFY2(warning.contains(userFolder), qPrintable(warning));
}

void TestParentOptions::folderInsteadOfFileIsIgnored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // mkpath makes a folder of the last part too, so opcje.ini exists but is no file.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("barwiki/opcje.ini"))));
    const ParentOptions options = ReadParentOptions({dir.path()});
    QCOMPARE(options.FillScreen, false);
    QCOMPARE(options.AskBeforeAdding, true);
    QVERIFY(options.Warnings.isEmpty());
}

void TestParentOptions::standardFoldersAreRead()
{
    // The test runs with a home of its own; XDG_CONFIG_DIRS names the system
    // folder, which the user's file overrides.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteFile(dir.filePath(QStringLiteral("xdg/barwiki/opcje.ini")),
              "[Barwiki]\npelny_ekran_wypelnia=tak\nklawiatura_od_startu=tak\n");
    WriteFile(dir.filePath(QStringLiteral("home/barwiki/opcje.ini")),
              "[Barwiki]\nklawiatura_od_startu=nie\n");
    // Both variables have to be set before ReadParentOptions looks for the folders. They stay set
    // afterwards, which the other tests do not notice because they pass their folders themselves.
    qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("xdg")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
    const ParentOptions options = ReadParentOptions();
    QCOMPARE(options.FillScreen, true);
    // The system's file says tak, so false shows that the user's file was read and won.
    QCOMPARE(options.KeyboardFromStart, false);
}

QTEST_GUILESS_MAIN(TestParentOptions)
#include "tst_parentoptions.moc"
