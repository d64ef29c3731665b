// The picture loader, through both of its entry points: a load into a fresh
// bitmap and a load into the buffers kept from the input before. The first
// input byte chooses the file's extension, the rest is the file. Both loads
// must give the same outcome: the same picture byte for byte, or the same
// Polish message naming the file; a failed plain load leaves the caller's
// bitmap as it was.

#include "fuzz/FuzzCheck.h"

#include "common/BarwikiError.h"
#include "imaging/ImageLoaders.h"

#include <QImage>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace {

struct Outcome
{
    std::optional<QImage> picture;
    QString error;
};

QByteArray RowBytes(const QImage &picture)
{
    QByteArray bytes;
    for (int y = 0; y < picture.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(picture.constScanLine(y)), picture.width() * 3);
    return bytes;
}

void CheckPicture(const QImage &picture)
{
    FUZZ_CHECK(picture.format() == QImage::Format_RGB888, "24-bit picture");
    FUZZ_CHECK(picture.width() >= 1 && picture.height() >= 1, "picture not empty");
    FUZZ_CHECK(std::int64_t(picture.width()) * picture.height() <= MaxPicturePixels,
               "picture within the size limit");
}

void CheckMessage(const QString &fileName, const QString &message)
{
    static const QStringList causes{
        QStringLiteral("plik nie istnieje"),       QStringLiteral("nie można odczytać pliku"),
        QStringLiteral("plik jest pusty"),         QStringLiteral("plik jest uszkodzony"),
        QStringLiteral("obrazek jest za duży"),    QStringLiteral("to nie jest obrazek BMP"),
        QStringLiteral("to nie jest obrazek GIF"), QStringLiteral("to nie jest obrazek PNG"),
        QStringLiteral("to nie jest obrazek BMP, GIF ani PNG"),
    };
    const QString prefix = QStringLiteral("Nie można wczytać obrazka „%1”: ").arg(fileName);
    FUZZ_CHECK(message.startsWith(prefix) && message.endsWith(u'.'), "message names the file");
    FUZZ_CHECK(causes.contains(message.mid(prefix.size()).chopped(1)), "a known Polish cause");
}

// Larger pictures only cost time under the sanitizers; the benchmarks and
// tests cover them.
constexpr std::int64_t MaxFuzzLoadBytes = std::int64_t(64) << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char *const names[] = {"obrazek.bmp", "obrazek.gif", "obrazek.png",
                                        "obrazek.Png", "obrazek.jpg"};
    const QString name = QString::fromLatin1(names[data[0] % 5]);
    const QString path = FuzzFolder() + name;
    FuzzWriteFile(path, data + 1, size - 1);
    if (PictureLoadBytes(path) > MaxFuzzLoadBytes)
        return 0;

    QImage bitmap(2, 2, QImage::Format_RGB888);
    bitmap.fill(Qt::green);
    const QImage before = bitmap;
    Outcome plain;
    try {
        LoadPictureFile(path, bitmap);
        plain.picture = bitmap;
    } catch (const BarwikiError &e) {
        plain.error = e.message();
        FUZZ_CHECK(bitmap == before, "a failed load leaves the bitmap alone");
    }

    // Kept from one input to the next, as a browser page's buffers are.
    static PictureBuffers buffers;
    Outcome reused;
    try {
        LoadPictureFile(path, buffers);
        reused.picture = buffers.Picture;
    } catch (const BarwikiError &e) {
        reused.error = e.message();
    }

    FUZZ_CHECK(plain.error == reused.error, "both entry points fail alike");
    if (plain.picture) {
        CheckPicture(*plain.picture);
        FUZZ_CHECK(reused.picture && reused.picture->size() == plain.picture->size(),
                   "both entry points give the same size");
        FUZZ_CHECK(RowBytes(*reused.picture) == RowBytes(*plain.picture),
                   "both entry points give the same bytes");
    } else {
        CheckMessage(name, plain.error);
    }
    return 0;
}
