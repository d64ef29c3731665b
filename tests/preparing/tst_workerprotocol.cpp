// The worker's records as the program reads them: a stream the rules allow
// gives its pages and the pages it left out; any record out of place breaks
// the stream, and the reader then takes nothing.

#include "preparing/PreparePage.h"
#include "preparing/WorkerProtocol.h"

#include <QTest>

#include <vector>

namespace {

using namespace WorkerProtocol;

QByteArray Page(int number)
{
    QImage page(PreparedPageSize, QImage::Format_Grayscale8);
    page.fill(255);
    return PageRecord({page, number});
}

QByteArray Skipped(int number, PageSkip reason = PageSkip::NothingToColour)
{
    return SkippedRecord({number, reason});
}

QByteArray Raw(char type, const QByteArray &payload)
{
    QByteArray out(1, type);
    const quint32 length = quint32(payload.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((length >> (8 * i)) & 0xFF));
    return out + payload;
}

} // namespace

class TestWorkerProtocol : public QObject
{
    Q_OBJECT

private slots:
    void records_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QList<int>>("skipped");

        const QByteArray ready = ReadyRecord(0);
        const QByteArray end = EndRecord();
        auto started = [](std::initializer_list<int> pages) {
            QByteArray out;
            for (const int page : pages)
                out += StartedRecord(page);
            return out;
        };
        QTest::newRow("a document's pages and the one between left out")
            << ready + started({1, 2, 3}) + Page(1) + Skipped(2) + Page(3) + end << true
            << QList<int>{1, 3} << QList<int>{2};
        QTest::newRow("blank pages at the end")
            << ready + started({1, 2, 3}) + Page(1) + Skipped(2, PageSkip::NearlyBlank)
                   + Skipped(3, PageSkip::PhotoNoise) + end
            << true << QList<int>{1} << QList<int>{2, 3};
        QTest::newRow("a picture's one page") << ready + started({0}) + Page(0) + end << true
                                              << QList<int>{0} << QList<int>{};
        QTest::newRow("a page left out before it started")
            << ready + started({1}) + Page(1) + Skipped(2) + end << false << QList<int>{} << QList<int>{};
        QTest::newRow("a picture's page left out")
            << ready + started({0}) + Skipped(0) << false << QList<int>{} << QList<int>{};
        QTest::newRow("left out beside a picture's page")
            << ready + started({0, 1}) + Page(0) + Skipped(1) << false << QList<int>{} << QList<int>{};
        QTest::newRow("left out after a later page")
            << ready + started({1, 2, 3}) + Page(3) + Skipped(2) << false << QList<int>{} << QList<int>{};
        QTest::newRow("a page already left out")
            << ready + started({1, 2}) + Skipped(2) + Page(2) << false << QList<int>{} << QList<int>{};
        QTest::newRow("no reason")
            << ready + started({1}) + Skipped(1, PageSkip::None) << false << QList<int>{} << QList<int>{};
        QTest::newRow("an unknown reason")
            << ready + started({1}) + Raw('K', QByteArray("\x01\0\0\0\x09\0\0\0", 8)) << false
            << QList<int>{} << QList<int>{};
        QTest::newRow("a short record")
            << ready + started({1}) + Raw('K', QByteArray("\x01\0\0\0", 4)) << false << QList<int>{}
            << QList<int>{};
        QTest::newRow("counted first")
            << ready + CountRecord(3) + started({1, 2, 3}) + Page(1) + Skipped(2) + Page(3) + end << true
            << QList<int>{1, 3} << QList<int>{2};
        QTest::newRow("counted twice") << ready + CountRecord(2) + CountRecord(2) << false << QList<int>{}
                                       << QList<int>{};
        QTest::newRow("counted after a start") << ready + started({1}) + CountRecord(2) << false
                                               << QList<int>{} << QList<int>{};
        QTest::newRow("no pages counted") << ready + CountRecord(0) << false << QList<int>{} << QList<int>{};
        QTest::newRow("more pages than a document may have")
            << ready + CountRecord(MaxDocumentPages + 1) << false << QList<int>{} << QList<int>{};
        QTest::newRow("a page beyond the count") << ready + CountRecord(2) + started({3}) << false
                                                 << QList<int>{} << QList<int>{};
        QTest::newRow("only pages left out")
            << ready + started({1, 2}) + Skipped(1) + Skipped(2) + end << false << QList<int>{}
            << QList<int>{};
    }

    void records()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, accepted);
        QFETCH(QList<int>, pages);
        QFETCH(QList<int>, skipped);
        RecordReader reader;
        RecordReader::Event last;
        // Fed a byte at a time: the records' borders never matter.
        bool fine = true;
        for (const char byte : stream)
            fine = reader.Feed(QByteArray(1, byte), last) && fine;
        QCOMPARE(fine, accepted);
        if (!accepted)
            return;
        QVERIFY(reader.IsDone());
        QList<int> gotPages, gotSkipped;
        for (const PreparedPage &page : reader.TakePages())
            gotPages << page.Number;
        for (const SkippedPage &page : reader.TakeSkipped())
            gotSkipped << page.Number;
        QCOMPARE(gotPages, pages);
        QCOMPARE(gotSkipped, skipped);
    }

    // The window takes each page as it comes: the rules still hold for the
    // pages after it, and the end still needs a page.
    void pagesTakenAsTheyCome()
    {
        RecordReader reader;
        RecordReader::Event last;
        QVERIFY(reader.Feed(ReadyRecord(0) + CountRecord(3) + StartedRecord(1) + Page(1), last));
        QCOMPARE(reader.PageCount(), 3);
        QCOMPARE(reader.TakePages().size(), std::size_t(1));
        QVERIFY(reader.Feed(StartedRecord(2) + Page(2), last));
        QCOMPARE(reader.TakePages().size(), std::size_t(1));
        QVERIFY(!reader.IsDone());
        QVERIFY(reader.Feed(EndRecord(), last));
        QVERIFY(reader.IsDone());

        RecordReader again;
        QVERIFY(again.Feed(ReadyRecord(0) + StartedRecord(1) + StartedRecord(2) + Page(2), last));
        QCOMPARE(again.TakePages().size(), std::size_t(1));
        QVERIFY(!again.Feed(Page(1), last));   // numbers still rise
    }
};

QTEST_MAIN(TestWorkerProtocol)
#include "tst_workerprotocol.moc"
