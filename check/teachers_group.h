#pragma once

// A room where every teacher may click: the share lets a group of teachers
// write (a setgid folder, files made group-writable by the umask or a
// default ACL; Samba's force group). Only the owner and that group may then
// write, and a teacher's own account is in the group: that is a room set up
// on purpose, not a stranger who may write. One implementation per platform
// (teachers_group_posix.cpp, teachers_group_win32.cpp).

#include <string>

namespace nivara::check {

// The name of the group that, besides the owner, alone may write the
// existing `path`, when this account (its effective or a supplementary
// group) belongs to it; "" otherwise: everyone may write, the group may not,
// this account is outside it, or an access ACL names other accounts. On
// Windows always "": its rights are lists of accounts, judged as before.
std::string OwnWritersGroup(const std::string& path);

}  // namespace nivara::check
