#pragma once

// Which objects the Windows writer may write at an order file's name.
// Windows builds only.

#include <windows.h>

namespace nivara::exchange {

// 0 when a handle opened with FILE_FLAG_OPEN_REPARSE_POINT and carrying
// these attributes (GetFileInformationByHandle) is a plain file the writer
// may empty and write; otherwise the code to refuse it with:
// ERROR_CANT_ACCESS_FILE (1920) for any reparse point (a symbolic link, a
// junction, a mount point, a pipe or socket made by WSL: an order file this
// system wrote is never one, so it is someone else's object), and
// ERROR_ACCESS_DENIED (5) for a folder, as the open itself reports one.
DWORD WriteTargetRefusal(DWORD attributes);

}  // namespace nivara::exchange
