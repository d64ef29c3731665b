// GIF: the logical screen is the picture's size, and Qt's decoder allocates
// and clears all of it before it draws the first frame, whatever that frame
// covers. Qt's reader decodes; the first frame of an animation serves. The
// first frame's codes are checked before, and the screen around the frame
// painted after, so that no pixel comes from memory Qt's decoder never set.

#include "imaging/PictureFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace PictureLoading {
namespace {

constexpr qsizetype ScreenDescriptorEnd = 13;   // signature, version, screen descriptor

DeclaredSize GifDeclared(const QByteArray &head)
{
    if (head.size() < 10)
        return {};
    return {LittleEndian16(head, 6), LittleEndian16(head, 8)};
}

// Qt's GIF reader reports the first frame's extent as the size when the
// logical screen is much larger, but its decoder then allocates the whole
// screen. The limit has to judge what gets allocated: the screen, or the
// frame's extent where the screen gives no size.
QSize GifDecodedSize(const QByteArray &head, QSize reported)
{
    if (head.size() < 10)
        return reported;
    const int screenWidth = int(LittleEndian16(head, 6));
    const int screenHeight = int(LittleEndian16(head, 8));
    return QSize(screenWidth > 0 ? screenWidth : reported.width(),
                 screenHeight > 0 ? screenHeight : reported.height());
}

// Skips a run of data sub-blocks (a length byte, that many bytes, ... a zero
// length); the position after the terminator, or -1 when the file ends first.
std::int64_t SkipSubBlocks(PictureSource &source, std::int64_t pos)
{
    while (pos < source.Size()) {
        const QByteArrayView length = source.Bytes(pos, 1);
        if (length.isEmpty())
            return -1;
        ++pos;
        if (length[0] == 0)
            return pos;
        pos += quint8(length[0]);
    }
    return -1;
}

// What the file says of its first frame, up to where the frame's codes
// start.
struct FirstFrameInfo
{
    std::int64_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Transparent = false;   // a control block before it gives a transparent colour
    bool OwnTable = false;      // the frame brings a colour table of its own
    std::int64_t CodesAt = 0;   // the frame's minimum code size, then its data sub-blocks
};

// The first frame, or nothing when the file gives no frame before it ends or
// turns into something else; Qt's reader judges such files. Blocks are read
// as Qt's decoder reads them.
std::optional<FirstFrameInfo> FirstFrame(PictureSource &source)
{
    const QByteArray &head = source.Head();
    if (head.size() < ScreenDescriptorEnd)
        return std::nullopt;
    FirstFrameInfo frame;
    std::int64_t pos = ScreenDescriptorEnd;
    const int screenFlags = quint8(head[10]);
    if (screenFlags & 0x80)
        pos += 3 * (std::int64_t(1) << ((screenFlags & 7) + 1));   // global colour table
    while (pos >= 0 && pos < source.Size()) {
        const QByteArrayView block = source.Bytes(pos, 10);
        if (block.isEmpty())
            return std::nullopt;
        const int introducer = quint8(block[0]);
        if (introducer == 0x21) {   // extension: label, then sub-blocks
            // A graphic control block's first byte holds the transparency flag.
            if (block.size() >= 4 && quint8(block[1]) == 0xf9 && block[2] != 0)
                frame.Transparent = (quint8(block[3]) & 1) != 0;
            pos = SkipSubBlocks(source, pos + 2);
        } else if (introducer == 0x2c) {   // image descriptor
            if (block.size() < 10)
                return std::nullopt;
            frame.Left = LittleEndian16(block, 1);
            frame.Top = LittleEndian16(block, 3);
            frame.Width = LittleEndian16(block, 5);
            frame.Height = LittleEndian16(block, 7);
            const int frameFlags = quint8(block[9]);
            frame.OwnTable = (frameFlags & 0x80) != 0;
            frame.CodesAt = pos + 10;
            if (frame.OwnTable)
                frame.CodesAt += 3 * (std::int64_t(1) << ((frameFlags & 7) + 1));
            return frame;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether the first frame's codes give every pixel of the frame and refer to
// nothing they have not made. Qt's decoder takes a first code (after a clear
// code) that is not a colour, or a code past the next free one, as a string
// it has not made, and draws from table entries it never set: pixels that
// change from run to run. It also leaves the pixels of a frame whose codes
// stop short as it found them. The codes are read as Qt's decoder reads them:
// from the data sub-blocks, low bits first, growing a bit as the table grows,
// up to the end code or the end of the sub-blocks.
bool FrameCodesComplete(PictureSource &source, const FirstFrameInfo &frame)
{
    constexpr int LargestCodeSize = 12;
    const QByteArrayView minimumByte = source.Bytes(frame.CodesAt, 1);
    if (minimumByte.isEmpty())
        return false;
    // No colour index has more than 8 bits.
    const int minimum = quint8(minimumByte[0]);
    if (minimum > 8)
        return false;
    const int clearCode = 1 << minimum, endCode = clearCode + 1;
    int codeSize = minimum + 1;
    int nextCode = clearCode + 2, growAt = 2 * clearCode;
    bool first = true;
    int previous = 0;
    // Pixels each code stands for.
    std::array<std::int64_t, 1 << LargestCodeSize> length;
    std::fill(length.begin(), length.begin() + clearCode, 1);
    const std::int64_t wanted = frame.Width * frame.Height;
    std::int64_t pixels = 0;

    std::uint32_t bits = 0;
    int count = 0;
    std::int64_t pos = frame.CodesAt + 1;
    while (pixels < wanted && pos < source.Size()) {
        // A sub-block: its length, then that many bytes.
        const QByteArrayView block = source.Bytes(pos, 256);
        const int blockSize = block.isEmpty() ? 0 : quint8(block[0]);
        if (blockSize == 0 || block.size() < 1 + blockSize)
            break;   // the frame's data ends
        pos += 1 + blockSize;
        for (int i = 1; i <= blockSize; ++i) {
            bits |= std::uint32_t(quint8(block[i])) << count;
            count += 8;
            while (count >= codeSize) {
                const int code = int(bits & ((1u << codeSize) - 1));
                bits >>= codeSize;
                count -= codeSize;
                if (code == clearCode) {
                    if (!first) {
                        codeSize = minimum + 1;
                        nextCode = clearCode + 2;
                        growAt = 2 * clearCode;
                    }
                    first = true;
                    continue;
                }
                if (code == endCode)
                    return pixels >= wanted;
                if (first) {
                    if (code >= clearCode)
                        return false;
                    first = false;
                    previous = code;
                    ++pixels;
                    continue;
                }
                if (code > nextCode)
                    return false;
                const std::int64_t stands = code == nextCode ? length[std::size_t(previous)] + 1
                                                             : length[std::size_t(code)];
                pixels += stands;
                if (nextCode < (1 << LargestCodeSize)) {
                    length[std::size_t(nextCode)] = length[std::size_t(previous)] + 1;
                    ++nextCode;
                    if (nextCode >= growAt && growAt < (1 << LargestCodeSize)) {
                        growAt *= 2;
                        ++codeSize;
                    }
                }
                previous = code;
            }
        }
    }
    return pixels >= wanted;
}

// A screen this many times larger than the first frame is almost all
// background: a few dozen bytes can declare a screen near the size limit that
// costs seconds and hundreds of megabytes to clear, for a picture with next
// to nothing in it. Below SmallScreen pixels the cost does not matter.
constexpr std::int64_t ScreenToFrameLimit = 16;
constexpr std::int64_t SmallScreen = 1 << 20;

// A frame's reach (left + width, top + height) is at most 65535, the
// largest size a screen can give; a frame reaching further is damaged. Where
// the screen gives no width or height, the reach is the picture's size, and
// Qt's decoder made a 65624 x 256 picture of a 100-byte file. A frame that
// reaches only past the screen the file gives is cut at the screen's edge,
// as GIF viewers do.
constexpr std::int64_t LargestReach = 0xffff;

void CheckGif(PictureSource &source)
{
    const QString &path = source.Path();
    const std::optional<FirstFrameInfo> frame = FirstFrame(source);
    if (!frame)
        return;
    const DeclaredSize screen = GifDeclared(source.Head());
    const std::int64_t right = frame->Left + frame->Width;
    const std::int64_t bottom = frame->Top + frame->Height;
    if (right > LargestReach || bottom > LargestReach)
        FailFile(path, Cause::Damaged);
    // Where the screen gives no width or height, Qt's decoder takes the
    // frame's reach from the screen's corner instead.
    const std::int64_t width = screen.Width > 0 ? screen.Width : right;
    const std::int64_t height = screen.Height > 0 ? screen.Height : bottom;
    const std::int64_t screenPixels = width * height;
    if (screenPixels > SmallScreen
        && screenPixels > ScreenToFrameLimit * frame->Width * frame->Height)
        FailFile(path, Cause::PictureTooLarge);
    if (!FrameCodesComplete(source, *frame))
        FailFile(path, Cause::Damaged);
}

// The screen around the first frame, painted as Qt's decoder means to paint
// it: white where the frame has a transparent colour, else the global colour
// table's background colour (white for an index past the table), else black.
// Qt's decoder took the background from the frame's own colour table, which
// it had not read yet, so those pixels were whatever memory held.
void PaintAroundFrame(PictureSource &source, QImage &decoded)
{
    const std::optional<FirstFrameInfo> frame = FirstFrame(source);
    if (!frame || (decoded.format() != QImage::Format_RGB32
                   && decoded.format() != QImage::Format_ARGB32))
        return;
    QRgb background = qRgb(0, 0, 0);
    const QByteArray &head = source.Head();
    const int screenFlags = quint8(head[10]);
    if (frame->Transparent) {
        background = qRgba(255, 255, 255, 0);
    } else if (screenFlags & 0x80) {
        const int index = quint8(head[11]);
        const int colours = 2 << (screenFlags & 7);
        const QByteArrayView colour = source.Bytes(ScreenDescriptorEnd + 3 * index, 3);
        background = index < colours && colour.size() == 3
                         ? qRgb(quint8(colour[0]), quint8(colour[1]), quint8(colour[2]))
                         : qRgb(255, 255, 255);
    }
    const int width = decoded.width(), height = decoded.height();
    const int left = int(std::min<std::int64_t>(frame->Left, width));
    const int top = int(std::min<std::int64_t>(frame->Top, height));
    const int right = int(std::min<std::int64_t>(frame->Left + frame->Width, width));
    const int bottom = int(std::min<std::int64_t>(frame->Top + frame->Height, height));
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(decoded.scanLine(y));
        if (y < top || y >= bottom || right <= left) {
            std::fill(line, line + width, background);
        } else {
            std::fill(line, line + left, background);
            std::fill(line + right, line + width, background);
        }
    }
}

} // namespace

// Only "GIF" is checked: Qt's decoder ignores the version that follows it.
// Qt decodes to 32 bits a pixel, which become the 24-bit picture in the same
// memory: 4 bytes a pixel.
const PictureFormat GifFormat{
    "gif", Cause::NotGif, "GIF",
    GifDeclared, CheckGif, nullptr, GifDecodedSize, nullptr, PaintAroundFrame,
    4,
};

} // namespace PictureLoading
