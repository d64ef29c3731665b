// What the program reads from a preparing worker, which may have been taken
// over by the file it prepares: any bytes at all. The first input byte picks
// the size of the pieces the rest arrives in; the rest is the stream.
//
// The record reader must not crash, must refuse for good once it refuses,
// must reach the same verdict whatever the pieces (a record split across
// reads is the same record), and must hand on only what a worker may send:
// pages of the page size, of black and white alone, numbered in rising
// order, at most as many as a document may have, or one known cause.

#include "fuzz/FuzzCheck.h"

#include "preparing/PreparePage.h"
#include "preparing/WorkerProtocol.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using WorkerProtocol::RecordReader;

constexpr qsizetype PieceSizes[] = {1, 2, 5, 64, 4096, 1 << 20};

struct Verdict
{
    bool Taken = false;
    bool Done = false;
    std::optional<Cause> Failure;
    std::vector<PreparedPage> Pages;
};

Verdict Read(const QByteArray &stream, qsizetype piece)
{
    RecordReader reader;
    RecordReader::Event event;
    Verdict verdict;
    verdict.Taken = true;
    for (qsizetype at = 0; at < stream.size() && verdict.Taken; at += piece)
        verdict.Taken = reader.Feed(stream.mid(at, piece), event);
    if (!verdict.Taken) {
        FUZZ_CHECK(!reader.Feed(QByteArray("E\0\0\0\0", 5), event), "a refused stream stays refused");
        return verdict;
    }
    verdict.Done = reader.IsDone();
    verdict.Failure = reader.Failure();
    verdict.Pages = reader.TakePages();
    return verdict;
}

void CheckPages(const std::vector<PreparedPage> &pages)
{
    FUZZ_CHECK(pages.size() <= std::size_t(MaxDocumentPages), "no more pages than a document may have");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QImage &page = pages[i].Page;
        FUZZ_CHECK(page.size() == PreparedPageSize && page.format() == QImage::Format_Grayscale8,
                   "a grey page of the canvas's size");
        for (int y = 0; y < page.height(); ++y) {
            const uchar *line = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x)
                FUZZ_CHECK(line[x] == 0 || line[x] == 255, "only black and white");
        }
        FUZZ_CHECK(i == 0 || pages[i].Number > pages[i - 1].Number, "pages in rising order");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // A stream holding pages is read in at most 64 pieces: splits are what
    // matter, and a page a byte at a time would slow every run.
    const qsizetype piece = std::max(PieceSizes[data[0] % std::size(PieceSizes)], stream.size() / 64);

    const Verdict pieces = Read(stream, piece);
    const Verdict whole = Read(stream, stream.size() + 1);
    FUZZ_CHECK(pieces.Taken == whole.Taken && pieces.Done == whole.Done
                   && pieces.Failure == whole.Failure && pieces.Pages.size() == whole.Pages.size(),
               "the same verdict whatever the pieces");
    if (!pieces.Taken)
        return 0;
    if (pieces.Failure) {
        FUZZ_CHECK(*pieces.Failure <= LastCause, "a known cause");
        FUZZ_CHECK(pieces.Pages.empty(), "no pages with a failure");
        return 0;
    }
    CheckPages(pieces.Pages);
    for (std::size_t i = 0; i < pieces.Pages.size(); ++i)
        FUZZ_CHECK(pieces.Pages[i].Page == whole.Pages[i].Page
                       && pieces.Pages[i].Number == whole.Pages[i].Number,
                   "the same pages whatever the pieces");
    return 0;
}
