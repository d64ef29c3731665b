#pragma once

#include <cstdint>

// Why a picture or a file a parent adds could not be loaded or prepared, as a
// code. A failure carries its code (PictureError, common/BarwikiError.h) and
// becomes words only when a user reads it: the words of each cause are
// Texts::CauseTexts (common/Texts.h), in this order. The preparing worker
// sends the code to the program (preparing/WorkerProtocol.h), so the codes
// of the first causes keep their numbers.
enum class Cause : std::uint8_t {
    Damaged,
    NotAPictureNorPdf,
    PictureTooLarge,
    NothingDrawn,
    Locked,
    NoPages,
    TooManyPages,
    EmptyFile,
    CannotRead,
    DamagedDocument,
    PhotoNotColourable,
    NothingToColour,
    NoColouringPages,
    NoSuchFile,
    IsFolderNotFile,
    NotAPicture,
    NotBmp,
    NotGif,
    NotPng,
    // The program's own, when the worker had to be stopped or never ran.
    TooComplex,
    WorkerFailed,
    WorkerNotStarted,
};

// The cause with the highest code: every code from 0 to this one is a cause.
inline constexpr Cause LastCause = Cause::WorkerNotStarted;

// A PDF with more pages than this is refused rather than turned into
// hundreds of pictures; the words of Cause::TooManyPages name the number.
inline constexpr int MaxDocumentPages = 200;
