// The worker's records as the program reads them: a stream the rules allow
// gives its pages and the pages it left out, or the cause of its failure;
// any record out of place breaks the stream, and the reader then takes
// nothing.

#include "common/BarwikiError.h"
#include "preparing/PreparePage.h"
#include "preparing/WorkerProtocol.h"

#include <QTest>

#include <vector>

namespace {

using namespace WorkerProtocol;

// A blank white page of the agreed size, packed as the worker would send it. The tests look at the
// number alone, so the picture's content does not matter.
QByteArray Page(int number)
{
    QImage page(PreparedPageSize, QImage::Format_Grayscale8);
    page.fill(255);
    return PageRecord({page, number});
}

// The reason can be left out where a row is about order and numbers rather than about why the page
// was skipped.
QByteArray Skipped(int number, PageSkip reason = PageSkip::NothingToColour)
{
    return SkippedRecord({number, reason});
}

// Lowest byte first, whatever the machine's own order: 513 (0x0201) gives 01 02 00 00.
QByteArray U32(quint32 value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// Builds a record by hand: one byte of type, four of payload length, then the payload. It is for
// records that the ordinary builders would not make, such as short ones or unknown codes. Raw('K',
// four bytes) gives nine bytes: 'K', 04 00 00 00 and the four.
QByteArray Raw(char type, const QByteArray &payload)
{
    return QByteArray(1, type) + U32(quint32(payload.size())) + payload;
}

} // namespace

// Lets QTest keep a Cause in a column and fetch it again. It has to stand outside any namespace
// and before the first use in addColumn.
Q_DECLARE_METATYPE(Cause)

class TestWorkerProtocol : public QObject
{
    Q_OBJECT

private slots:
    // In refused rows the two lists stay empty and are not compared, since records() returns
    // before reaching them. Many of those streams have no end record, because the record in
    // question must already break them.
    void records_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QList<int>>("skipped");

        const QByteArray ready = ReadyRecord(0);
        const QByteArray end = EndRecord();
        // Joins the start records in the order given: {1, 2, 3} means that three pages are under
        // way before any result comes.
        auto started = [](std::initializer_list<int> pages) {
            QByteArray out;
            for (const int page : pages)
                out += StartedRecord(page);
            return out;
        };
        // Results must come in rising order, whether a page or a skip: 1, 2, 3 here.
        QTest::newRow("a document's pages and the one between left out")
            << ready + started({1, 2, 3}) + Page(1) + Skipped(2) + Page(3) + end << true
            << QList<int>{1, 3} << QList<int>{2};
        QTest::newRow("blank pages at the end")
            << ready + started({1, 2, 3}) + Page(1) + Skipped(2, PageSkip::NearlyBlank)
                   + Skipped(3, PageSkip::PhotoNoise) + end
            << true << QList<int>{1} << QList<int>{2, 3};
        // Number 0 marks the page of a picture; a document's pages count from 1.
        QTest::newRow("a picture's one page") << ready + started({0}) + Page(0) + end << true
                                              << QList<int>{0} << QList<int>{};
        // Page 2 has no start record, so its skip is refused although the number rises correctly.
        QTest::newRow("a page left out before it started")
            << ready + started({1}) + Page(1) + Skipped(2) + end << false << QList<int>{} << QList<int>{};
        // A document may go on without one of its pages, but a picture has just this one, so a
        // skip of page 0 is refused.
        QTest::newRow("a picture's page left out")
            << ready + started({0}) + Skipped(0) << false << QList<int>{} << QList<int>{};
        QTest::newRow("left out beside a picture's page")
            << ready + started({0, 1}) + Page(0) + Skipped(1) << false << QList<int>{} << QList<int>{};
        // Page 3 has raised the lowest number still allowed, so 2 comes too late although it was
        // started.
        QTest::newRow("left out after a later page")
            << ready + started({1, 2, 3}) + Page(3) + Skipped(2) << false << QList<int>{} << QList<int>{};
        // One result for a page: after its skip, number 2 is used up and a page with it is
        // refused.
        QTest::newRow("a page already left out")
            << ready + started({1, 2}) + Skipped(2) + Page(2) << false << QList<int>{} << QList<int>{};
        QTest::newRow("no reason")
            << ready + started({1}) + Skipped(1, PageSkip::None) << false << QList<int>{} << QList<int>{};
        // Two numbers, lowest byte first: page 1 and reason 9. The length 8 is given because the
        // zeros inside would otherwise end the text.
        QTest::newRow("an unknown reason")
            << ready + started({1}) + Raw('K', QByteArray("\x01\0\0\0\x09\0\0\0", 8)) << false
            << QList<int>{} << QList<int>{};
        // Holds the page number but no reason: four bytes where the row above has eight.
        QTest::newRow("a short record")
            << ready + started({1}) + Raw('K', QByteArray("\x01\0\0\0", 4)) << false << QList<int>{}
            << QList<int>{};
        QTest::newRow("counted first")
            << ready + CountRecord(3) + started({1, 2, 3}) + Page(1) + Skipped(2) + Page(3) + end << true
            << QList<int>{1, 3} << QList<int>{2};
        // The second count is refused even though it agrees with the first.
        QTest::newRow("counted twice") << ready + CountRecord(2) + CountRecord(2) << false << QList<int>{}
                                       << QList<int>{};
        // The count has to come before the first start, so that each started number can be held
        // against it.
        QTest::newRow("counted after a start") << ready + started({1}) + CountRecord(2) << false
                                               << QList<int>{} << QList<int>{};
        QTest::newRow("no pages counted") << ready + CountRecord(0) << false << QList<int>{} << QList<int>{};
        // One past the limit, the smallest count that must be refused.
        QTest::newRow("more pages than a document may have")
            << ready + CountRecord(MaxDocumentPages + 1) << false << QList<int>{} << QList<int>{};
        // With two pages counted, the highest number that may start is 2.
        QTest::newRow("a page beyond the count") << ready + CountRecord(2) + started({3}) << false
                                                 << QList<int>{} << QList<int>{};
        // Both skips are in order; it is the end record that breaks the stream, as no page came
        // before it.
        QTest::newRow("only pages left out")
            << ready + started({1, 2}) + Skipped(1) + Skipped(2) + end << false << QList<int>{}
            << QList<int>{};
        // Accepted without an end record: a failure closes the stream by itself.
        QTest::newRow("a failure for a known cause")
            << ready + started({1}) + FailedRecord(Cause::Locked) << true << QList<int>{} << QList<int>{};
        // The expected list is empty although page 1 arrived whole: after a failure the reader
        // hands out no pages.
        QTest::newRow("a failure after pages")
            << ready + started({1, 2}) + Page(1) + FailedRecord(Cause::Damaged) << true << QList<int>{}
            << QList<int>{};
        // The first code with no cause behind it. It follows LastCause, so the row still holds
        // when a cause is added and LastCause moves with it.
        QTest::newRow("a failure for a cause past the last")
            << ready + started({1}) + Raw('F', U32(quint32(LastCause) + 1)) << false << QList<int>{}
            << QList<int>{};
        // Read as a signed number this would be -1 and slip under a check against the last cause
        // alone.
        QTest::newRow("a failure for the largest code")
            << ready + started({1}) + Raw('F', U32(0xFFFFFFFF)) << false << QList<int>{} << QList<int>{};
        QTest::newRow("a short failure")
            << ready + started({1}) + Raw('F', QByteArray(2, '\0')) << false << QList<int>{} << QList<int>{};
        QTest::newRow("anything after a failure")
            << ready + started({1}) + FailedRecord(Cause::Damaged) + end << false << QList<int>{}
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
        // Feed() stands before "&& fine" so that it is called for every byte, even after a
        // refusal; the other way round, the first false would skip the calls that follow. An
        // unfinished record must count as fine, or the first byte would already fail the row.
        for (const char byte : stream)
            fine = reader.Feed(QByteArray(1, byte), last) && fine;
        QCOMPARE(fine, accepted);
        // The rest asks about a finished stream, which a refused one is not.
        if (!accepted)
            return;
        QVERIFY(reader.IsDone());
        QList<int> gotPages, gotSkipped;
        for (const PreparedPage &page : reader.TakePages())
            gotPages << page.Number;
        for (const SkippedPage &page : reader.TakeSkipped())
            gotSkipped << page.Number;
        // The lists are compared in order, so a page given out of turn fails as well as a missing
        // one.
        QCOMPARE(gotPages, pages);
        QCOMPARE(gotSkipped, skipped);
    }

    // The window takes each page as it comes: the rules still hold for the
    // pages after it, and the end still needs a page.
    void pagesTakenAsTheyCome()
    {
        RecordReader reader;
        RecordReader::Event last;
        // Four records in one call, where records() gives single bytes: Feed() has to work through
        // all it is given.
        QVERIFY(reader.Feed(ReadyRecord(0) + CountRecord(3) + StartedRecord(1) + Page(1), last));
        // This is the announced number, not the pages received: one has come so far.
        QCOMPARE(reader.PageCount(), 3);
        QCOMPARE(reader.TakePages().size(), std::size_t(1));
        QVERIFY(reader.Feed(StartedRecord(2) + Page(2), last));
        // One and not two: the first take emptied the store, so page 1 is not given again.
        QCOMPARE(reader.TakePages().size(), std::size_t(1));
        QVERIFY(!reader.IsDone());
        // The end is accepted with nothing left in the store, so the reader must remember that
        // pages came and not look at what it holds. It also passes with two pages of the three
        // counted: the count limits the numbers but does not have to be reached.
        QVERIFY(reader.Feed(EndRecord(), last));
        QVERIFY(reader.IsDone());

        RecordReader again;
        // Both pages are started, so the refusal below can come only from the order of the
        // results.
        QVERIFY(again.Feed(ReadyRecord(0) + StartedRecord(1) + StartedRecord(2) + Page(2), last));
        QCOMPARE(again.TakePages().size(), std::size_t(1));
        // Taking page 2 out does not lower the bound: 1 is still behind it.
        QVERIFY(!again.Feed(Page(1), last));   // numbers still rise
    }

    // Each cause crosses as its code and reaches the user as its own words,
    // in the message that names the file.
    void causesCrossAsTheirWords_data()
    {
        // The words have no capital or full stop because they are set into the middle of a
        // message. QTest reads these plain literals as UTF-8 when it makes the QString, so the
        // file must stay in that encoding. A new cause needs its row here.
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<QString>("words");
        QTest::newRow("damaged") << Cause::Damaged << "plik jest uszkodzony";
        QTest::newRow("neither picture nor PDF") << Cause::NotAPictureNorPdf << "to nie jest obrazek ani dokument PDF";
        QTest::newRow("too large") << Cause::PictureTooLarge << "obrazek jest za duży";
        QTest::newRow("nothing drawn") << Cause::NothingDrawn << "nie ma na nim żadnego rysunku";
        QTest::newRow("locked") << Cause::Locked << "dokument jest chroniony hasłem";
        QTest::newRow("no pages") << Cause::NoPages << "dokument nie ma żadnej strony";
        QTest::newRow("too many pages") << Cause::TooManyPages << "dokument ma więcej niż 200 stron";
        QTest::newRow("empty") << Cause::EmptyFile << "plik jest pusty";
        QTest::newRow("unreadable") << Cause::CannotRead << "nie można odczytać pliku";
        QTest::newRow("damaged document") << Cause::DamagedDocument << "dokument PDF jest uszkodzony";
        QTest::newRow("photo") << Cause::PhotoNotColourable
                               << "to zdjęcie, z którego nie da się zrobić obrazka do kolorowania";
        QTest::newRow("nothing to colour") << Cause::NothingToColour << "nie ma na nim nic do pokolorowania";
        QTest::newRow("no colouring pages")
            << Cause::NoColouringPages
            << "w dokumencie nie ma żadnej strony do kolorowania (same puste strony albo tekst)";
        QTest::newRow("no such file") << Cause::NoSuchFile << "plik nie istnieje";
        QTest::newRow("a folder") << Cause::IsFolderNotFile << "to jest folder, a nie plik";
        QTest::newRow("not a picture") << Cause::NotAPicture << "to nie jest obrazek BMP, GIF ani PNG";
        QTest::newRow("not a BMP") << Cause::NotBmp << "to nie jest obrazek BMP";
        QTest::newRow("not a GIF") << Cause::NotGif << "to nie jest obrazek GIF";
        QTest::newRow("not a PNG") << Cause::NotPng << "to nie jest obrazek PNG";
        // This cause and the next are also spelled out in tst_prepareworker.cpp, as TooComplex and
        // Failed; a change of words has to be made in both places.
        QTest::newRow("too complex") << Cause::TooComplex << "plik jest zbyt złożony, by go przygotować";
        QTest::newRow("worker failed") << Cause::WorkerFailed << "plik jest uszkodzony albo zbyt złożony";
        QTest::newRow("worker not started")
            << Cause::WorkerNotStarted << "nie można uruchomić przygotowania obrazka";
    }

    void causesCrossAsTheirWords()
    {
        QFETCH(Cause, cause);
        QFETCH(QString, words);
        RecordReader reader;
        RecordReader::Event last;
        // The failure follows the start of page 0, so the cause crosses for a picture;
        // records_data() has failures in a document.
        QVERIFY(reader.Feed(ReadyRecord(0) + StartedRecord(0) + FailedRecord(cause), last));
        QVERIFY(reader.IsDone());
        // Compared as an optional, so a reader that holds no cause fails the row here, before the
        // value is used below.
        QCOMPARE(reader.Failure(), std::optional<Cause>(cause));
        // The path is cut to its last part: "/dom/rysunek.pdf" appears in the message as
        // "rysunek.pdf". No such file is made; the message needs just the name.
        QCOMPARE(PictureError(QStringLiteral("/dom/rysunek.pdf"), *reader.Failure()).message(),
                 QStringLiteral("Nie można wczytać obrazka „rysunek.pdf”: %1.").arg(words));
    }
};

// The moc file is included after it because the class with Q_OBJECT is defined in this source and
// not in a header.
QTEST_MAIN(TestWorkerProtocol)
#include "tst_workerprotocol.moc"
