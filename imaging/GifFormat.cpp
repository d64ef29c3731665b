// GIF: the logical screen is the picture's size, and Qt's decoder allocates
// and clears all of it before it draws the first frame, whatever that frame
// covers. Qt's reader decodes; the first frame of an animation serves.

#include "imaging/PictureFormat.h"

#include "common/Texts.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace PictureLoading {
namespace {

constexpr qsizetype ScreenDescriptorEnd = 13;   // signature, version, screen descriptor

DeclaredSize GifDeclared(const QByteArray &data)
{
    if (data.size() < 10)
        return {};
    return {LittleEndian16(data, 6), LittleEndian16(data, 8)};
}

// Qt's GIF reader reports the first frame's extent as the size when the
// logical screen is much larger, but its decoder then allocates the whole
// screen. The limit has to judge what gets allocated: the screen, or the
// frame's extent where the screen gives no size.
QSize GifDecodedSize(const QByteArray &data, QSize reported)
{
    if (data.size() < 10)
        return reported;
    const int screenWidth = int(LittleEndian16(data, 6));
    const int screenHeight = int(LittleEndian16(data, 8));
    return QSize(screenWidth > 0 ? screenWidth : reported.width(),
                 screenHeight > 0 ? screenHeight : reported.height());
}

// Skips a run of data sub-blocks (a length byte, that many bytes, ... a zero
// length); the position after the terminator, or -1 when the data ends first.
qsizetype SkipSubBlocks(const QByteArray &data, qsizetype pos)
{
    while (pos < data.size()) {
        const int length = quint8(data[pos]);
        ++pos;
        if (length == 0)
            return pos;
        pos += length;
    }
    return -1;
}

// The first frame's place on the screen.
struct FrameExtent
{
    std::int64_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// The first frame's descriptor, or nothing when the file gives no frame
// before it ends or turns into something else; Qt's reader judges such files.
std::optional<FrameExtent> FirstFrame(const QByteArray &data)
{
    if (data.size() < ScreenDescriptorEnd)
        return std::nullopt;
    qsizetype pos = ScreenDescriptorEnd;
    const int screenFlags = quint8(data[10]);
    if (screenFlags & 0x80)
        pos += 3 * (qsizetype(1) << ((screenFlags & 7) + 1));   // global colour table
    while (pos >= 0 && pos < data.size()) {
        const int introducer = quint8(data[pos]);
        if (introducer == 0x21) {   // extension: label, then sub-blocks
            pos = SkipSubBlocks(data, pos + 2);
        } else if (introducer == 0x2c) {   // image descriptor
            if (data.size() - pos < 10)
                return std::nullopt;
            return FrameExtent{LittleEndian16(data, pos + 1), LittleEndian16(data, pos + 3),
                               LittleEndian16(data, pos + 5), LittleEndian16(data, pos + 7)};
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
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

void CheckGif(const QString &path, const QByteArray &data)
{
    const std::optional<FrameExtent> frame = FirstFrame(data);
    if (!frame)
        return;
    const DeclaredSize screen = GifDeclared(data);
    const std::int64_t right = frame->Left + frame->Width;
    const std::int64_t bottom = frame->Top + frame->Height;
    if (right > LargestReach || bottom > LargestReach)
        FailFile(path, Texts::CauseDamaged);
    // Where the screen gives no width or height, Qt's decoder takes the
    // frame's reach from the screen's corner instead.
    const std::int64_t width = screen.Width > 0 ? screen.Width : right;
    const std::int64_t height = screen.Height > 0 ? screen.Height : bottom;
    const std::int64_t screenPixels = width * height;
    if (screenPixels > SmallScreen
        && screenPixels > ScreenToFrameLimit * frame->Width * frame->Height)
        FailFile(path, Texts::CausePictureTooLarge);
}

} // namespace

// Only "GIF" is checked: Qt's decoder ignores the version that follows it.
// Qt decodes to 32 bits a pixel, then the 24-bit copy.
const PictureFormat GifFormat{
    "gif", "GIF", "GIF",
    GifDeclared, CheckGif, nullptr, GifDecodedSize, nullptr, nullptr,
    7,
};

} // namespace PictureLoading
