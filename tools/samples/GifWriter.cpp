#include "tools/samples/GifWriter.h"

#include <gif_lib.h>

#include <vector>

namespace {

// giflib hands the encoded bytes to this function, a few at a time.
int AppendBytes(GifFileType *gif, const GifByteType *bytes, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

// The colour table and the encoder, released whichever way the encoding ends.
struct GifOutput
{
    GifFileType *File = nullptr;
    ColorMapObject *Colours = nullptr;

    ~GifOutput()
    {
        if (File)
            EGifCloseFile(File, nullptr);
        GifFreeMapObject(Colours);
    }
};

} // namespace

QByteArray EncodeBlackWhiteGif(const QImage &image)
{
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();

    QByteArray bytes;
    GifOutput out;
    const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    out.Colours = GifMakeMapObject(2, colours);
    int error = 0;
    out.File = EGifOpen(&bytes, AppendBytes, &error);
    if (!out.Colours || !out.File)
        return {};
    EGifSetGifVersion(out.File, true);
    if (EGifPutScreenDesc(out.File, width, height, 1, 1, out.Colours) != GIF_OK
        || EGifPutImageDesc(out.File, 0, 0, width, height, false, nullptr) != GIF_OK)
        return {};

    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x)
            line[std::size_t(x)] = (pixels[x] & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        if (EGifPutLine(out.File, line.data(), width) != GIF_OK)
            return {};
    }
    // Closing writes the trailer and frees the encoder, also when it fails.
    GifFileType *file = out.File;
    out.File = nullptr;
    if (EGifCloseFile(file, &error) != GIF_OK)
        return {};
    return bytes;
}
