#pragma once

// Which objects the Windows writer may write at an order file's name.
// Windows builds only.

#include <windows.h>

namespace nivara::exchange {

// 0 when a handle opened with FILE_FLAG_OPEN_REPARSE_POINT, carrying these
// attributes and this number of names (GetFileInformationByHandle's
// dwFileAttributes, nNumberOfLinks), is a plain file the writer may empty
// and write; otherwise the code to refuse it with: ERROR_CANT_ACCESS_FILE
// (1920) for any reparse point (a symbolic link, a junction, a mount point,
// a pipe or socket made by WSL) and for a file with more than one name (a
// hard link: another name of it may be a file of the teacher's), since an
// order file this system wrote is neither, so it is someone else's object;
// ERROR_ACCESS_DENIED (5) for a folder, as the open itself reports one.
DWORD WriteTargetRefusal(DWORD attributes, DWORD links);

}  // namespace nivara::exchange
