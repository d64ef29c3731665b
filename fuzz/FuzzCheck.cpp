/*
 * Folder and application object live in function-local statics, so the first call builds them and
 * later calls reuse them.
 */
#include "fuzz/FuzzCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

const QString &FuzzFolder()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                      : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/barwiki-fuzz-XXXXXX"));
        FUZZ_CHECK(made->isValid(), "temporary folder");
        return made;
    }();
    // Static because callers get a reference, which must stay valid after the return.
    static const QString path = dir->path() + QLatin1Char('/');
    return path;
}

void FuzzWriteFile(const QString &path, const std::uint8_t *data, std::size_t size)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "open for writing");
    // A short write or -1 differs from size and aborts; size 0 passes and leaves an empty file.
    FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
               "write");
    file.close();
}

void FuzzStartQt()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as app.
    static int argc = 1;
    static char name[] = "barwiki-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
