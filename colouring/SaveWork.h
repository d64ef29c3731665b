#pragma once

#include "colouring/WorkNames.h"
#include "colouring/WorkRecord.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

// Writing a work to the disk. Nothing here knows about windows, timers or
// threads; the main window decides when to save and hands the folders in,
// and colouring/WorkSaver.h runs the saves in the background.

// The canvas bitmap as PNG bytes: lossless 8-bit RGB, so every pixel comes
// back exactly and fills behave the same after reopening. Throws BarwikiError
// (Texts::CannotEncodePage) when the PNG writer fails, as for a null bitmap,
// rather than giving no bytes or part of a file.
[[nodiscard]] QByteArray EncodeWorkPng(const QImage &bitmap);

// One save: the work, the canvas bitmap as it was when the save was asked
// for (an implicitly shared copy), and where new works go.
struct SaveJob
{
    std::shared_ptr<WorkFile> Work;
    QImage Bitmap;
    WorkFolders Folders;
};

struct SaveResult
{
    std::shared_ptr<WorkFile> Work;
    QString Path;            // the file written; empty when the save failed
    bool CreatedLibraryFolder = false; // the library's works folder was made
    // The folder tried first (the work's own, else the library's) and the
    // one tried when that failed, each with the Polish cause of its failure.
    QString FirstFolder, FirstCause;
    QString SecondFolder, SecondCause;

    bool Saved() const { return !Path.isEmpty(); }
    // The Polish message for a failed save, naming the work and the causes.
    [[nodiscard]] QString FailureMessage() const;
};

// Encodes the bitmap and writes it atomically: to the work's file when it has
// one, else to a free name in the library's works folder (made when missing).
// When that fails, to a free name in the fallback folder, unless the file
// already lies there or the fallback is the same folder. The work's Path
// becomes the file written. The old file is kept whole whatever fails.
//
// A file error does not throw: it is part of the result, which names both
// folders tried and why each failed. The result is a value because a save
// runs on the saver's thread and is told to the window later, and because one
// save tries two folders and the window tells of both failures at once.
[[nodiscard]] SaveResult SaveWork(SaveJob job);
