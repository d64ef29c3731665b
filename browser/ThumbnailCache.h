#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

// Thumbnails kept between runs, one small file per picture in the user's cache
// folder, so that a page seen before draws without decoding its pictures
// again. An entry holds the exact 146 x 97 pixels of the thumbnail, without
// loss, under a key made of everything that tells whether the picture file is
// still the one the thumbnail was made from: its path, its identity on the
// disk, its size, its modification and status-change times to the nanosecond,
// and the version of the recipe that made the thumbnail. A file that is
// changed, replaced or merely touched gets a new key, so it is never shown
// with an old thumbnail.
//
// The cache only ever costs speed: a folder that cannot be made or written,
// an entry that is damaged, cut short or made by another recipe is passed
// over as if it were not there, and nothing here reports an error. Every
// member may be called from any thread.

// The version of the thumbnail recipe. Raise it whenever anything changes the
// pixels of a thumbnail (the loaders' conversions, the resampler, its filter
// or support, the size), so that thumbnails made the old way are never shown.
inline constexpr std::uint32_t ThumbnailRecipe = 1;

// The cache keeps to this many bytes; beyond it, the entries used longest ago
// go first.
inline constexpr std::int64_t ThumbnailCacheBytes = std::int64_t(32) << 20;

class ThumbnailCache
{
public:
    // The cache in `folder`, made when the first entry is stored. An empty
    // folder name gives a cache that keeps nothing.
    explicit ThumbnailCache(QString folder, std::int64_t capBytes = ThumbnailCacheBytes,
                            std::uint32_t recipe = ThumbnailRecipe);

    // The user's cache folder for thumbnails: QStandardPaths::CacheLocation +
    // "/miniatury" (e.g. ~/.cache/Barwiki/miniatury), or empty when the system
    // names none.
    static QString DefaultFolder();

    const QString &Folder() const { return Dir; }

    // What identifies a picture file's content, as far as the disk tells.
    // Empty when the file cannot be looked at or is not a regular file: such
    // a picture is neither looked up nor kept.
    QByteArray KeyOf(const QString &picturePath) const;

    // The thumbnail kept under the key: 146 x 97, 24-bit. A null image when
    // there is none or the entry is not sound (a damaged entry is removed).
    // A found entry counts as used now, so it is among the last to go.
    QImage Find(const QByteArray &key) const;

    // Keeps a 146 x 97 thumbnail under the key, written whole or not at all.
    // Returns whether it was kept; a failure is otherwise silent.
    bool Store(const QByteArray &key, const QImage &thumbnail);

    // Removes the entries used longest ago until the cache is well inside its
    // cap, and leftovers of writes that were cut off.
    void Trim();

    // The name of the entry file for a key, inside Folder().
    QString EntryPath(const QByteArray &key) const;

private:
    QString Dir;
    std::int64_t Cap;
    std::uint32_t Recipe;
    // Bytes the entries take, counted once from the folder and then kept up
    // to date by the stores; -1 until counted.
    std::atomic<std::int64_t> Total{-1};
    std::mutex TrimMutex;
};
