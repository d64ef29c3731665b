/*
 * Writes the worker's results as binary records and reads them back under strict checks. A record
 * is a type byte, a little-endian length of four bytes and a payload. On the reading side, Feed
 * gathers bytes that may arrive cut anywhere, takes out the whole records and gives them to
 * TakeRecord, which checks values and order before changing the reader's state. One refused record
 * breaks the stream for good.
 */
#include "preparing/WorkerProtocol.h"

#include "preparing/PreparePage.h"

#include <QtEndian>

#include <cstring>

namespace WorkerProtocol {

namespace {

// A record's header: the type byte and the payload's length.
constexpr qsizetype HeaderBytes = 5;
// A page's payload opens with its number in four bytes, then width and height in two bytes each.
constexpr qsizetype PageHeaderBytes = 8;
constexpr qsizetype PagePixels = qsizetype(PreparedPageSize.width()) * PreparedPageSize.height();

// Started for page 3 takes nine bytes: the type, then 4 0 0 0 for the length and 3 0 0 0 for the
// number.
QByteArray Record(Type type, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(HeaderBytes + payload.size());
    out.append(char(type));
    char length[4];
    qToLittleEndian<quint32>(quint32(payload.size()), length);
    out.append(length, 4);
    out.append(payload);
    return out;
}

QByteArray U32(std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    return QByteArray(bytes, 4);
}

// The caller must have checked that four bytes are there; they need not be aligned.
std::uint32_t ReadU32(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

// The reasons a page is skipped, PageSkip's values but None.
constexpr std::uint32_t FirstSkip = std::uint32_t(PageSkip::NearlyBlank);
// TakeRecord refuses a reason outside these two bounds, so they must follow the order of
// PageSkip's values.
constexpr std::uint32_t LastSkip = std::uint32_t(PageSkip::PhotoNoise);

} // namespace

QByteArray ReadyRecord(std::uint32_t sandbox)
{
    return Record(Type::Ready, U32(sandbox));
}

QByteArray CountRecord(int pages)
{
    return Record(Type::Counted, U32(std::uint32_t(pages)));
}

QByteArray StartedRecord(int page)
{
    return Record(Type::Started, U32(std::uint32_t(page)));
}

QByteArray PageRecord(const PreparedPage &page)
{
    const QImage grey = page.Page.convertToFormat(QImage::Format_Grayscale8);
    QByteArray payload = U32(std::uint32_t(page.Number));
    char size[4];
    qToLittleEndian<quint16>(quint16(grey.width()), size);
    qToLittleEndian<quint16>(quint16(grey.height()), size + 2);
    payload.append(size, 4);
    payload.reserve(PageHeaderBytes + qsizetype(grey.width()) * grey.height());
    // Row by row, because a QImage may pad its scan lines while the payload holds exactly width
    // bytes for each.
    for (int y = 0; y < grey.height(); ++y)
        payload.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    return Record(Type::Page, payload);
}

QByteArray SkippedRecord(const SkippedPage &page)
{
    return Record(Type::Skipped, U32(std::uint32_t(page.Number)) + U32(std::uint32_t(page.Reason)));
}

QByteArray FailedRecord(Cause cause)
{
    return Record(Type::Failed, U32(std::uint32_t(cause)));
}

QByteArray EndRecord()
{
    return Record(Type::End, {});
}

// Several records may be completed by one call, and last keeps only the latest event among them.
// The other results are found in the reader's fields.
bool RecordReader::Feed(const QByteArray &bytes, Event &last)
{
    last = Event::None;
    if (Broken)
        return false;
    Pending += bytes;
    // Marks the start of the next unread record; the bytes before it are removed once, after the
    // loop, rather than after each record.
    qsizetype at = 0;
    while (!Broken && Pending.size() - at >= HeaderBytes) {
        const Type type = Type(Pending[at]);
        const std::uint32_t length = ReadU32(Pending.constData() + at + 1);
        // No record is longer than a page: a larger length is a lie, and
        // waiting for its bytes would only fill memory.
        if (length > std::uint32_t(PageHeaderBytes + PagePixels)) {
            Broken = true;
            break;
        }
        // The rest of this record has yet to come, so its header stays in Pending and is read
        // again on the next call.
        if (Pending.size() - at - HeaderBytes < qsizetype(length))
            break;
        Event event = Event::None;
        if (!TakeRecord(type, Pending.mid(at + HeaderBytes, length), event))
            Broken = true;
        else if (event != Event::None)
            last = event;
        at += HeaderBytes + length;
    }
    Pending.remove(0, at);
    if (Broken)
        Pending.clear();
    return !Broken;
}

// Returns false for a record that breaks the rules, leaving the results gathered so far as they
// were. Ready must come first and only once, and nothing may follow Failed or End. Only Ready,
// Started, Failed and End set an event.
bool RecordReader::TakeRecord(Type type, const QByteArray &payload, Event &event)
{
    if (Done)
        return false;
    if (!Sandbox && type != Type::Ready)
        return false;
    switch (type) {
    case Type::Ready:
        if (Sandbox || payload.size() != 4)
            return false;
        Sandbox = ReadU32(payload.constData());
        event = Event::Ready;
        return true;
    case Type::Counted: {
        // The count comes at most once, and before the first page starts; page 0 counts as started
        // too.
        if (payload.size() != 4 || Count > 0 || LastStarted >= 0)
            return false;
        const std::uint32_t pages = ReadU32(payload.constData());
        if (pages < 1 || pages > std::uint32_t(MaxDocumentPages))
            return false;
        Count = int(pages);
        return true;
    }
    case Type::Started: {
        if (payload.size() != 4)
            return false;
        const std::uint32_t page = ReadU32(payload.constData());
        // The upper bound is tested while the number is still unsigned, so a huge value cannot
        // turn negative in the casts after it. Started numbers must rise but may leave gaps: 1,
        // then 3, is accepted, a later 2 is not.
        if (page > std::uint32_t(MaxDocumentPages) || int(page) <= LastStarted
            || (Count > 0 && int(page) > Count))
            return false;
        LastStarted = int(page);
        event = Event::Started;
        return true;
    }
    case Type::Page: {
        // The exact size makes the fixed offsets and the row loop below stay inside the payload.
        if (payload.size() != PageHeaderBytes + PagePixels)
            return false;
        const std::uint32_t number = ReadU32(payload.constData());
        const int width = qFromLittleEndian<quint16>(payload.constData() + 4);
        const int height = qFromLittleEndian<quint16>(payload.constData() + 6);
        if (QSize(width, height) != PreparedPageSize)
            return false;
        // Only a page already started; numbers rise; a page numbered 0 (a
        // picture, or a document of one page) is the only one.
        if (int(number) > LastStarted)
            return false;
        // After page 1, page 3 may follow but page 0 may not, and after page 0 no other page may.
        if (Received > 0 && (number == 0 || LastPage == 0 || int(number) <= LastPage))
            return false;
        // LastNumber covers given and skipped pages together, so page 2 is refused once page 3 has
        // been skipped.
        if (int(number) <= LastNumber || (number == 0 && SkippedCount > 0))
            return false;
        QImage page(PreparedPageSize, QImage::Format_Grayscale8);
        if (page.isNull())
            return false;
        const char *pixels = payload.constData() + PageHeaderBytes;
        for (int y = 0; y < height; ++y) {
            const char *line = pixels + qsizetype(y) * width;
            // Only pure black and white pass. The cast to char matters where char is signed: there
            // the byte 255 reads as -1 and would never equal a plain 255.
            for (int x = 0; x < width; ++x)
                if (line[x] != 0 && line[x] != char(255))
                    return false;
            std::memcpy(page.scanLine(y), line, size_t(width));
        }
        Pages.push_back({std::move(page), int(number)});
        LastPage = int(number);
        ++Received;
        LastNumber = int(number);
        return true;
    }
    case Type::Skipped: {
        if (payload.size() != 8)
            return false;
        const std::uint32_t number = ReadU32(payload.constData());
        const std::uint32_t reason = ReadU32(payload.constData() + 4);
        // Only a document's page, started, after the pages before it, and
        // never beside a picture's one page.
        if (number == 0 || int(number) > LastStarted || int(number) <= LastNumber)
            return false;
        // Here LastPage 0 means that the page received was the single, unnumbered one.
        if (Received > 0 && LastPage == 0)
            return false;
        if (reason < FirstSkip || reason > LastSkip)
            return false;
        if (Count > 0 && int(number) > Count)
            return false;
        Skipped.push_back({int(number), PageSkip(reason)});
        LastNumber = int(number);
        ++SkippedCount;
        return true;
    }
    case Type::Failed: {
        // A failure may come at any point after Ready, even before a page has started. It drops
        // the pages and skips still held, so none of them stand beside the cause.
        if (payload.size() != 4)
            return false;
        const std::uint32_t code = ReadU32(payload.constData());
        if (code > std::uint32_t(LastCause))
            return false;
        Failed = Cause(code);
        Pages.clear();
        Skipped.clear();
        Done = true;
        event = Event::Done;
        return true;
    }
    case Type::End:
        // Skipped pages do not count here: an ending without one page received is refused.
        if (!payload.isEmpty() || Received == 0)
            return false;
        Done = true;
        event = Event::Done;
        return true;
    }
    // A type byte matching no case ends up here and breaks the stream.
    return false;
}

} // namespace WorkerProtocol
