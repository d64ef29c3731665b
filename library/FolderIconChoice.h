#pragma once

#include "common/ProgramState.h"

#include <QString>

// An icon choice: icon n for folder f (1-based). Written to the folder's
// Ico.dat when the library keeps choices (WriteFolderIcon: a failure throws
// and changes nothing); in read-only samples kept in FolderIcons only, until
// the program ends. Returns what to tell the user: the reason choices cannot
// be kept, at the first such choice only; otherwise an empty text.
//
// The notice is returned, not thrown: it is no failure. The choice has been
// made and shows on the folder's button; the notice only says it will not
// outlast the program.
[[nodiscard]] QString ChooseFolderIcon(ProgramState &state, int n, int f);
