#include "browser/ThumbnailCache.h"

#include "browser/ThumbnailField.h"
#include "common/AtomicFile.h"
#include "common/Files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// An entry file:
//   8 bytes  "BWMINIAT"
//   u32      layout of the entry (EntryLayout)
//   u32, u32 width and height of the thumbnail
//   u32      length of the key, then the key
//   u32      length of the pixels, then the pixels: the rows of 24-bit RGB
//            packed without padding, compressed with zlib (qCompress)
//   20 bytes SHA-1 of everything before it
// Numbers are little-endian. The key inside the entry is compared with the
// key looked for, so even two keys with one file name cannot be mixed up.
const QByteArray Magic = QByteArrayLiteral("BWMINIAT");
constexpr std::uint32_t EntryLayout = 1;
constexpr int DigestBytes = 20;
const QString EntrySuffix = QStringLiteral(".miniatura");
// No sound entry comes near this; anything larger is not read.
constexpr qint64 MaxEntryBytes = 1 << 20;
constexpr qsizetype PixelBytes = qsizetype(ThumbnailWidth) * ThumbnailHeight * 3;

void Put32(QByteArray &out, std::uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

// Reads the entry field by field; any read past the end fails it.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : Data(data) {}

    std::optional<std::uint32_t> U32()
    {
        if (Data.size() - Pos < 4)
            return std::nullopt;
        const auto *u = reinterpret_cast<const unsigned char *>(Data.constData() + Pos);
        Pos += 4;
        return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16)
            | (std::uint32_t(u[3]) << 24);
    }

    std::optional<QByteArray> Bytes(qsizetype count)
    {
        if (count < 0 || Data.size() - Pos < count)
            return std::nullopt;
        QByteArray bytes = Data.mid(Pos, count);
        Pos += count;
        return bytes;
    }

    qsizetype Position() const { return Pos; }

private:
    const QByteArray &Data;
    qsizetype Pos = 0;
};

// The thumbnail in an entry's bytes, or a null image when they are not a
// sound entry for this key.
QImage ParseEntry(const QByteArray &data, const QByteArray &key)
{
    if (data.size() < DigestBytes)
        return {};
    const qsizetype body = data.size() - DigestBytes;
    if (QCryptographicHash::hash(QByteArrayView(data.constData(), body), QCryptographicHash::Sha1)
        != data.mid(body))
        return {};
    Reader in(data);
    if (in.Bytes(Magic.size()) != Magic || in.U32() != EntryLayout
        || in.U32() != std::uint32_t(ThumbnailWidth) || in.U32() != std::uint32_t(ThumbnailHeight))
        return {};
    const std::optional<std::uint32_t> keyLength = in.U32();
    if (!keyLength || in.Bytes(qsizetype(*keyLength)) != key)
        return {};
    const std::optional<std::uint32_t> pixelLength = in.U32();
    if (!pixelLength)
        return {};
    const std::optional<QByteArray> packed = in.Bytes(qsizetype(*pixelLength));
    if (!packed || in.Position() != body)
        return {};
    // qCompress puts the unpacked length first: refuse anything but the
    // thumbnail's own before zlib allocates it.
    if (packed->size() < 4
        || (std::uint32_t(uchar((*packed)[0])) << 24 | std::uint32_t(uchar((*packed)[1])) << 16
            | std::uint32_t(uchar((*packed)[2])) << 8 | std::uint32_t(uchar((*packed)[3])))
               != std::uint32_t(PixelBytes))
        return {};
    const QByteArray pixels = qUncompress(*packed);
    if (pixels.size() != PixelBytes)
        return {};
    QImage thumbnail(ThumbnailWidth, ThumbnailHeight, QImage::Format_RGB888);
    if (thumbnail.isNull())
        return {};
    const qsizetype row = qsizetype(ThumbnailWidth) * 3;
    for (int y = 0; y < ThumbnailHeight; ++y)
        std::memcpy(thumbnail.scanLine(y), pixels.constData() + y * row, std::size_t(row));
    return thumbnail;
}

QByteArray MakeEntry(const QByteArray &key, const QImage &thumbnail)
{
    const qsizetype row = qsizetype(ThumbnailWidth) * 3;
    QByteArray pixels(PixelBytes, Qt::Uninitialized);
    for (int y = 0; y < ThumbnailHeight; ++y)
        std::memcpy(pixels.data() + y * row, thumbnail.constScanLine(y), std::size_t(row));
    const QByteArray packed = qCompress(pixels);

    QByteArray entry;
    entry.reserve(Magic.size() + 20 + key.size() + packed.size() + DigestBytes);
    entry += Magic;
    Put32(entry, EntryLayout);
    Put32(entry, std::uint32_t(ThumbnailWidth));
    Put32(entry, std::uint32_t(ThumbnailHeight));
    Put32(entry, std::uint32_t(key.size()));
    entry += key;
    Put32(entry, std::uint32_t(packed.size()));
    entry += packed;
    entry += QCryptographicHash::hash(entry, QCryptographicHash::Sha1);
    return entry;
}

// Takes away an entry that is no use, so that a sound one can be stored in its
// place; a pipe or link is removed as a name, never followed.
void RemoveEntry(const QString &path)
{
    try {
        RemoveFile(path);
    } catch (const FileError &) {
        // Looked up and passed over again next time: it only costs speed.
    }
}

} // namespace

ThumbnailCache::ThumbnailCache(QString folder, std::int64_t capBytes, std::uint32_t recipe)
    : Dir(folder.isEmpty() ? QString() : QDir::cleanPath(folder)), Cap(capBytes), Recipe(recipe)
{
}

QString ThumbnailCache::DefaultFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/miniatury");
}

QByteArray ThumbnailCache::KeyOf(const QString &picturePath) const
{
    if (Dir.isEmpty())
        return {};
    const QByteArray path = NameBytes(QFileInfo(picturePath).absoluteFilePath());
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // The device and inode change when the file is replaced by another one,
    // the status-change time whenever its content or its times are set, even
    // to old values: together with the size and modification time they tell
    // a file that was rewritten in place within the same instant.
    QByteArray key = QByteArrayLiteral("barwiki-miniatura ");
    key += QByteArray::number(Recipe) + " qt " + qVersion() + '\n' + path + '\n';
    for (const long long field :
         {(long long)info.st_dev, (long long)info.st_ino, (long long)info.st_size,
          (long long)info.st_mtim.tv_sec, (long long)info.st_mtim.tv_nsec,
          (long long)info.st_ctim.tv_sec, (long long)info.st_ctim.tv_nsec}) {
        key += QByteArray::number(field) + ' ';
    }
    return key;
}

QString ThumbnailCache::EntryPath(const QByteArray &key) const
{
    return Dir + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex())
        + EntrySuffix;
}

QImage ThumbnailCache::Find(const QByteArray &key) const
{
    if (Dir.isEmpty() || key.isEmpty())
        return {};
    try {
        const QString path = EntryPath(key);
        // The cache holds only files the program wrote itself: anything else
        // under an entry's name (a pipe, a device, a link) is not opened.
        QFile file;
        switch (OpenToRead(file, path, FileLinks::Refuse)) {
        case OpenedFile::Opened:
            break;
        case OpenedFile::NotAFile:
            RemoveEntry(path);
            return {};
        case OpenedFile::Missing:
        case OpenedFile::Unreadable:
            return {};
        }
        const QByteArray data = file.read(MaxEntryBytes + 1);
        QImage thumbnail;
        if (file.error() == QFileDevice::NoError && data.size() <= MaxEntryBytes)
            thumbnail = ParseEntry(data, key);
        if (thumbnail.isNull()) {
            // Made again and stored afresh by the caller.
            file.close();
            RemoveEntry(path);
            return {};
        }
        // Used now: the entries that go first when the cache is full are the
        // ones not looked at for longest.
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        return thumbnail;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

bool ThumbnailCache::Store(const QByteArray &key, const QImage &thumbnail)
{
    if (Dir.isEmpty() || key.isEmpty() || thumbnail.size() != QSize(ThumbnailWidth, ThumbnailHeight))
        return false;
    try {
        const QImage rgb = thumbnail.format() == QImage::Format_RGB888
            ? thumbnail
            : thumbnail.convertToFormat(QImage::Format_RGB888);
        const QByteArray entry = MakeEntry(key, rgb);
        if (!QDir().mkpath(Dir))
            return false;
        WriteFileAtomically(EntryPath(key), entry);
        std::int64_t total = Total.load();
        if (total >= 0)
            total = Total.fetch_add(entry.size()) + entry.size();
        if (total < 0 || total > Cap)
            Trim();
        return true;
    } catch (const BarwikiError &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void ThumbnailCache::Trim()
{
    if (Dir.isEmpty())
        return;
    const std::lock_guard lock(TrimMutex);
    struct Entry
    {
        QDateTime Used;
        qint64 Bytes;
        QString Path;
    };
    std::vector<Entry> entries;
    std::int64_t total = 0;
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-StaleTemporarySeconds);
    const QFileInfoList files =
        QDir(Dir).entryInfoList({QStringLiteral("*") + EntrySuffix + QStringLiteral("*")},
                                QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &file : files) {
        if (!file.fileName().endsWith(EntrySuffix)) {
            // A temporary file of a write that was killed half-way.
            if (file.lastModified() < stale)
                QFile::remove(file.filePath());
            continue;
        }
        entries.push_back({file.lastModified(), file.size(), file.filePath()});
        total += file.size();
    }
    if (total > Cap) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &a, const Entry &b) { return a.Used < b.Used; });
        // Well inside the cap, so that the next few pages do not trim again.
        const std::int64_t goal = Cap / 4 * 3;
        for (const Entry &entry : entries) {
            if (total <= goal)
                break;
            if (QFile::remove(entry.Path))
                total -= entry.Bytes;
        }
    }
    Total.store(total);
}
