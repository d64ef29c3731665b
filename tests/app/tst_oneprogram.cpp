// One program per user: a later start hands its files to the running one.

#include "app/OneProgram.h"
#include "common/Files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

class TestOneProgram : public QObject
{
    Q_OBJECT

    // A later start, on a thread of its own (it waits for the running
    // program's answer, which needs this thread's event loop).
    static std::future<OneProgram::Outcome> StartLater(const QString &folder, const QStringList &files)
    {
        return std::async(std::launch::async, [folder, files] {
            OneProgram later(folder);
            return later.Start(files);
        });
    }

    static OneProgram::Outcome Wait(std::future<OneProgram::Outcome> &outcome)
    {
        while (outcome.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return outcome.get();
    }

private slots:
    void laterStartsHandOver()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto running = std::make_unique<OneProgram>(dir.path());
        QCOMPARE(running->Start({}), OneProgram::Outcome::Listening);
        QSignalSpy arrived(running.get(), &OneProgram::filesArrived);

        // Names are bytes: one that is not UTF-8 arrives as it was.
        const QString notUtf8 = NameFromBytes(QByteArrayLiteral("/tmp/\xb3\xf3" "d\xbc.png"));
        const QStringList files{QStringLiteral("/tmp/kot z sieci.pdf"), notUtf8};
        auto later = StartLater(dir.path(), files);
        QCOMPARE(Wait(later), OneProgram::Outcome::HandedOver);
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(arrived[0][0].toStringList(), files);
        QCOMPARE(NameBytes(arrived[0][0].toStringList()[1]), QByteArrayLiteral("/tmp/\xb3\xf3" "d\xbc.png"));

        // A start with no files only wants the window seen.
        auto bare = StartLater(dir.path(), {});
        QCOMPARE(Wait(bare), OneProgram::Outcome::HandedOver);
        QTRY_COMPARE(arrived.size(), 2);
        QVERIFY(arrived[1][0].toStringList().isEmpty());

        // Once the running program has ended, the next start is the program.
        running.reset();
        OneProgram next(dir.path());
        QCOMPARE(next.Start({}), OneProgram::Outcome::Listening);
    }
};

QTEST_MAIN(TestOneProgram)
#include "tst_oneprogram.moc"
