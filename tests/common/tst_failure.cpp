// The one way a failure becomes the text a user reads: a program error's own
// message, the out-of-memory text, and for anything else a general text,
// while the failure's own English description goes to the error output only.

#include "common/BarwikiError.h"
#include "common/Failure.h"
#include "common/Texts.h"

#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <unistd.h>

Q_DECLARE_METATYPE(FailureWording)

namespace {

using Thrower = std::function<void()>;

// Runs the thrower and hands back what it threw, or a null pointer if it threw nothing.
std::exception_ptr Caught(const Thrower &thrower)
{
    try {
        // The catch-all below is needed because one thrower throws a plain int, which no handler
        // for std::exception would catch.
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// What the call writes to the standard error output.
QByteArray ErrorOutputOf(const std::function<void()> &call)
{
    // The descriptor itself is redirected, so output is caught whether it goes through stdio or
    // straight to the descriptor.
    QTemporaryFile capture;
    if (!capture.open())
        return "(no capture file)";
    // Text still buffered from before would otherwise land in the capture.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    call();
    // Flushed while the descriptor still leads to the file; later, buffered text would go to the
    // real error output.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Both descriptors share one file offset, which the writes have moved to the end.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

class TestFailure : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<FailureWording>("wording");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("errorOutput"); // a part of it; empty: nothing written

        // This error carries its own message, so both wordings expect the same text.
        const Thrower own = [] { throw BarwikiError(Texts::NoSuchFolder.arg(3)); };
        const Thrower memory = [] { throw std::bad_alloc(); };
        const Thrower library = [] { throw std::runtime_error("vector::_M_range_check"); };
        // An int has no what() to report, so its rows look only for the "barwiki: " prefix.
        const Thrower odd = [] { throw 42; };
        // Four throwers in two wordings give eight rows.
        for (const FailureWording wording : {FailureWording::Sentence, FailureWording::Cause}) {
            const bool sentence = wording == FailureWording::Sentence;
            const char *form = sentence ? "sentence" : "cause";
            QTest::addRow("the program's own error, %s", form)
                << own << wording << Texts::NoSuchFolder.arg(3) << QByteArray();
            QTest::addRow("out of memory, %s", form)
                << memory << wording << (sentence ? Texts::OutOfMemory : Texts::CauseOutOfMemory)
                << QByteArray();
            QTest::addRow("a library's exception, %s", form)
                << library << wording << (sentence ? Texts::UnexpectedError : Texts::CauseUnknown)
                << QByteArray("vector::_M_range_check");
            QTest::addRow("no std::exception at all, %s", form)
                << odd << wording << (sentence ? Texts::UnexpectedError : Texts::CauseUnknown)
                << QByteArray("barwiki: ");
        }
    }
    void text()
    {
        QFETCH(Thrower, thrower);
        QFETCH(FailureWording, wording);
        QFETCH(QString, text);
        QFETCH(QByteArray, errorOutput);
        const std::exception_ptr failure = Caught(thrower);
        // A null pointer would mean that the thrower did not throw, and the row would test
        // nothing.
        QVERIFY(failure);
        QString shown;
        const QByteArray written = ErrorOutputOf([&] { shown = FailureText(failure, wording); });
        QCOMPARE(shown, text);
        // The empty case needs an exact comparison: every string contains the empty one, so
        // contains() would pass whatever was written.
        if (errorOutput.isEmpty())
            QCOMPARE(written, QByteArray());
        else
            QVERIFY2(written.contains(errorOutput), written.constData());
    }
};

QTEST_GUILESS_MAIN(TestFailure)
#include "tst_failure.moc"
