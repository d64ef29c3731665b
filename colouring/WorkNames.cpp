#include "colouring/WorkNames.h"

#include "common/Files.h"
#include "common/Texts.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString WorkExtension = QStringLiteral(".png");

// The caption as the base of a file name. Leading dots would hide the file
// and blanks at the ends get lost in file managers; a slash cannot be in a
// file name at all.
QString WorkBaseName(const QString &caption)
{
    QString base = caption;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.replace(QChar(0), QLatin1Char('_'));
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    base = base.trimmed();
    return base.isEmpty() ? Texts::UnnamedWork : base;
}

QString CleanFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString WorkFileName(const QString &caption, int number)
{
    return NumberedName(WorkBaseName(caption), number, WorkExtension);
}

QString FreeWorkPath(const QString &folder, const QString &caption)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return prefix + FreeName(folder, WorkBaseName(caption), WorkExtension);
}

bool SameFolder(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && CleanFolder(a) == CleanFolder(b);
}

bool IsInFolder(const QString &file, const QString &folder)
{
    if (file.isEmpty() || folder.isEmpty())
        return false;
    return SameFolder(QFileInfo(file).absolutePath(), folder);
}
