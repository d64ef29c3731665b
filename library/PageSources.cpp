/*
 * Ties pages to their source file by content: the hash computed by one function is the key the
 * other compares with the text stored in each PNG.
 */
#include "library/PageSources.h"

#include "common/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <utility>
#include <vector>

QByteArray SourceDigest(const QString &path)
{
    QFile file;
    if (OpenToRead(file, path) != OpenedFile::Opened)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read that fails part-way must not pass for the digest of a shorter file.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return {};
    return hash.result().toHex();
}

QStringList PagesOfSource(const QString &folderPath, const QByteArray &digest)
{
    // Without this, an empty digest would equal the empty text of every PNG that lacks the key.
    if (digest.isEmpty())
        return {};
    const QDir folder(folderPath);
    const QString source = QString::fromLatin1(digest);
    std::vector<std::pair<int, QString>> found;
    for (const QString &name : FolderEntries(folderPath, EntryKind::Files)) {
        if (!name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            continue;
        QFile file;
        if (OpenToRead(file, folder.filePath(name)) != OpenedFile::Opened)
            continue;
        QImageReader reader(&file, "png");
        if (reader.text(QLatin1String(PageSourceKey)) != source)
            continue;
        // A missing or non-numeric page number becomes 0, so it sorts before page 1; equal numbers
        // are ordered by name.
        found.emplace_back(reader.text(QLatin1String(PageNumberKey)).toInt(), name);
    }
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const auto &[number, name] : found)
        names << name;
    return names;
}
