#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

// A real full file system for tests: a 64 KB tmpfs mounted over a temporary
// folder and filled to the last byte, so that any further write fails with
// "no space left on device" exactly as on a full disk. Mounting needs root;
// where it is not allowed, the test is skipped.
class FullDisk
{
public:
    FullDisk()
    {
        Point = QFile::encodeName(Dir.path());
        Mounted = ::mount("tmpfs", Point.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk()
    {
        if (Mounted)
            ::umount2(Point.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return Mounted; }
    QString path() const { return Dir.path(); }
    QString filePath(const QString &name) const { return Dir.filePath(name); }

    // Takes every free byte; call after the files the test needs exist.
    void fill() const
    {
        QFile filler(Dir.filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QTemporaryDir Dir;
    QByteArray Point;
    bool Mounted = false;
};

#define SKIP_WITHOUT_FULL_DISK(disk)                                                    \
    do {                                                                               \
        if (!(disk).mounted())                                                         \
            QSKIP("cannot mount a small tmpfs here");                                  \
    } while (false)
