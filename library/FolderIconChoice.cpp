/*
 * Records a folder's icon choice in the program state, writing it to disk first unless
 * LibraryReadOnly holds a reason.
 */
#include "library/FolderIconChoice.h"

#include "common/BarwikiError.h"
#include "common/Texts.h"
#include "library/PictureLibrary.h"

QString ChooseFolderIcon(ProgramState &state, int n, int f)
{
    if (state.LibraryReadOnly.isEmpty()) {
        WriteFolderIcon(state, n, f);
        state.FolderIcons[f] = n;
        return QString();
    }
    // Folder 1 is list entry 0; past the end value() gives an empty name, so that throws too.
    if (f < 1 || state.FolderList.value(f - 1).isEmpty())
        throw BarwikiError(Texts::NoSuchFolder.arg(f));
    state.FolderIcons[f] = n;
    if (state.LibraryReadOnlyTold)
        return QString();
    state.LibraryReadOnlyTold = true;
    return state.LibraryReadOnly;
}
