#pragma once

// How the POSIX file layer turns errno into a Windows-style code
// (file_error.h). POSIX builds only.
//
//   ENOENT                         2    file missing (3 when its folder is missing)
//   ENOTDIR, ENAMETOOLONG, ELOOP   3    a folder on the way is missing or is a file; links loop
//   EMFILE, ENFILE                 4    too many open files
//   EACCES, EPERM, EROFS, EISDIR   5    no access; read-only; a folder in place of a file
//   EBUSY, ETXTBSY                 32   sharing violation (and a lock found busy)
//   ESTALE, ENOTCONN, ETIMEDOUT,   59   the network folder went away
//   EHOSTDOWN, ENETDOWN, ...
//   ENOSPC, EDQUOT, EFBIG          112  disk full
//   ENOLCK                         167  no lock to be had: a network folder's lock manager is gone
//   EEXIST                         183  already exists
//   EIO                            1117 device input/output error
//   ENXIO                          1920 not a plain file: a pipe nobody reads, a socket, a device;
//                                       so too ELOOP when the name itself is a link (the writer
//                                       does not follow one) and the writer's EINVAL from
//                                       truncating a pipe or a device
//   anything else                  31   general failure

namespace nivara::exchange {

int CodeForErrno(int error);

}  // namespace nivara::exchange
