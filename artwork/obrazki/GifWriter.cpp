#include "GifWriter.h"

#include <QHash>

#include <cstdint>

namespace {

constexpr int MinCodeSize = 2;                  // two colours, but GIF wants 2 at least
constexpr int ClearCode = 1 << MinCodeSize;     // 4
constexpr int EndCode = ClearCode + 1;          // 5
constexpr int FirstFreeCode = ClearCode + 2;    // 6
constexpr int MaxCodeBits = 12;
constexpr int CodeLimit = 1 << MaxCodeBits;     // 4096 codes in all

void AppendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first and cuts the byte
// stream into data sub-blocks of at most 255 bytes.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray &out) : out_(out) {}

    void put(int code, int width)
    {
        bits_ |= std::uint32_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            pushByte(std::uint8_t(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    void finish()
    {
        if (count_ > 0)
            pushByte(std::uint8_t(bits_ & 0xFF));
        bits_ = 0;
        count_ = 0;
        flushBlock();
        out_.append(char(0));   // block terminator
    }

private:
    void pushByte(std::uint8_t byte)
    {
        block_.append(char(byte));
        if (block_.size() == 255)
            flushBlock();
    }

    void flushBlock()
    {
        if (block_.isEmpty())
            return;
        out_.append(char(block_.size()));
        out_.append(block_);
        block_.clear();
    }

    QByteArray &out_;
    QByteArray block_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// The LZW string table: a string is known by the code of its prefix and its
// last pixel, so one key per entry is enough.
class LzwEncoder
{
public:
    explicit LzwEncoder(CodeWriter &writer) : writer_(writer) { reset(); }

    void start() { writer_.put(ClearCode, width_); }

    void add(int pixel)
    {
        if (current_ < 0) {
            current_ = pixel;
            return;
        }
        const std::uint32_t key = (std::uint32_t(current_) << 1) | std::uint32_t(pixel);
        const auto found = table_.constFind(key);
        if (found != table_.constEnd()) {
            current_ = *found;
            return;
        }
        writer_.put(current_, width_);
        if (nextCode_ < CodeLimit) {
            // The reader widens its codes once the code it would assign next
            // no longer fits; it runs one entry behind us, so we widen when
            // the entry just made is the first that needs the extra bit.
            table_.insert(key, nextCode_);
            if (nextCode_ == (1 << width_) && width_ < MaxCodeBits)
                ++width_;
            ++nextCode_;
        } else {
            // Table full: start over.
            writer_.put(ClearCode, width_);
            reset();
        }
        current_ = pixel;
    }

    void finish()
    {
        if (current_ >= 0)
            writer_.put(current_, width_);
        writer_.put(EndCode, width_);
        writer_.finish();
    }

private:
    void reset()
    {
        table_.clear();
        nextCode_ = FirstFreeCode;
        width_ = MinCodeSize + 1;
    }

    CodeWriter &writer_;
    QHash<std::uint32_t, int> table_;
    int nextCode_ = FirstFreeCode;
    int width_ = MinCodeSize + 1;
    int current_ = -1;
};

} // namespace

QByteArray EncodeBlackWhiteGif(const QImage &image)
{
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();

    QByteArray out;
    out.append("GIF89a", 6);
    // Logical screen: global colour table of 2^(0+1) entries, 1 bit of colour
    // resolution, background index 1 (white), square pixels.
    AppendWord(out, w);
    AppendWord(out, h);
    out.append(char(0x80));
    out.append(char(1));
    out.append(char(0));
    out.append("\x00\x00\x00\xFF\xFF\xFF", 6);

    // One image descriptor over the whole screen, no local table, not
    // interlaced.
    out.append(char(0x2C));
    AppendWord(out, 0);
    AppendWord(out, 0);
    AppendWord(out, w);
    AppendWord(out, h);
    out.append(char(0));

    out.append(char(MinCodeSize));
    CodeWriter writer(out);
    LzwEncoder lzw(writer);
    lzw.start();
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            lzw.add((line[x] & 0xFFFFFF) == 0xFFFFFF ? 1 : 0);
    }
    lzw.finish();

    out.append(char(0x3B));   // trailer
    return out;
}
