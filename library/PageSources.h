#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pages made from a parent's file carry, inside their PNG, where they came
// from: the digest of the file's content and the page's number. A file added
// or opened again, under any name and from anywhere, is recognised by its
// content, and nothing is added twice.

inline constexpr char PageSourceKey[] = "Barwiki-Source";
inline constexpr char PageNumberKey[] = "Barwiki-Page";

// The file's SHA-256 as hexadecimal, read the safe way (OpenToRead); empty
// when it cannot be read (the preparing then says why).
[[nodiscard]] QByteArray SourceDigest(const QString &path);

// The names of the pages in the folder made from the file with this digest,
// in the order of their page numbers. Reads only each PNG's header and text,
// never its pixels; pages that are not regular files are left alone.
[[nodiscard]] QStringList PagesOfSource(const QString &folderPath, const QByteArray &digest);
