#pragma once

#include "common/Cause.h"
#include "preparing/PrepareFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What the preparing worker (PrepareWorker.h) sends back to the program on
// its standard output: a stream of records, each a type byte, the payload's
// length (32 bits, little-endian) and the payload.
//
//   'R' ready     u32 the sandbox's mechanisms in force (SandboxFlags)
//   'C' counted   u32 the pages the file holds (1 to MaxDocumentPages), at
//                 most once, before the first 'S'
//   'S' started   u32 the page (from 1) or drawing (0) now being drawn
//   'G' page      u32 number, u16 width, u16 height, width x height bytes of
//                 grey (0 or 255), a finished page
//   'K' skipped   u32 number, u32 reason (PageSkip): a page of a document
//                 left out, with nothing to colour on it
//   'F' failed    u32 the cause's code (Cause, common/Cause.h), last record
//   'E' end       nothing, last record
//
// The program trusts none of it: RecordReader takes only records of the
// exact sizes above, pages of the page size with black and white pixels
// alone, page numbers that rise (pages and skipped pages together, each
// started before, and, once counted, within the count), skipped pages of a
// document only and for a known reason, at most MaxDocumentPages pages, a
// failure for a known cause only, and nothing before 'R' or after the last
// record.
namespace WorkerProtocol {

enum class Type : char {
    Ready = 'R', Counted = 'C', Started = 'S', Page = 'G', Skipped = 'K', Failed = 'F', End = 'E'
};

QByteArray ReadyRecord(std::uint32_t sandbox);
QByteArray CountRecord(int pages);
QByteArray StartedRecord(int page);
QByteArray PageRecord(const PreparedPage &page);
QByteArray SkippedRecord(const SkippedPage &page);
QByteArray FailedRecord(Cause cause);
QByteArray EndRecord();

// Reads records as the bytes come. Feed returns false once the stream broke
// the rules; the reader then takes nothing more.
class RecordReader
{
public:
    enum class Event { None, Ready, Started, Done };

    // Takes the bytes given and returns what the last complete record was
    // worth to the caller (a started page resets the page's clock).
    bool Feed(const QByteArray &bytes, Event &last);

    bool IsReady() const { return Sandbox.has_value(); }
    std::uint32_t SandboxFlags() const { return Sandbox.value_or(0); }
    bool IsDone() const { return Done; }
    // After 'F': the cause; after 'E': nothing.
    const std::optional<Cause> &Failure() const { return Failed; }
    // The pages the file holds, once the worker has said (else 0).
    int PageCount() const { return Count; }
    // The pages received and not yet taken; they may be taken as they come.
    bool HasPages() const { return !Pages.empty(); }
    std::vector<PreparedPage> TakePages() { return std::exchange(Pages, {}); }
    std::vector<SkippedPage> TakeSkipped() { return std::exchange(Skipped, {}); }

private:
    bool TakeRecord(Type type, const QByteArray &payload, Event &event);

    QByteArray Pending;
    bool Broken = false;
    bool Done = false;
    std::optional<std::uint32_t> Sandbox;
    std::optional<Cause> Failed;
    int LastStarted = -1;
    int Count = 0;
    // The last page's number, of all received (taken or not), and how many;
    // the last number of a page or a skipped page, and how many skipped.
    int LastPage = -1;
    int Received = 0;
    int LastNumber = -1;
    int SkippedCount = 0;
    std::vector<PreparedPage> Pages;
    std::vector<SkippedPage> Skipped;
};

} // namespace WorkerProtocol
