#pragma once

// Who may write the room, judged by role: a seat's account must not be able
// to write data, an order file or the folder (a student could lock the room);
// the teacher's account must be able to create and write the order files,
// and nobody else should. Everything is judged from the room's one look
// (room.h), data and the folder through a link an administrator made.

#include <string>
#include <vector>

#include "finding.h"
#include "room.h"
#include "texts.h"

namespace nivara::check {

// What the access checks said of one path.
struct PathRights {
    std::string path;
    bool exists = false;
    bool mayWrite = false;        // this account
    bool othersMayWrite = false;  // the group or everyone, by the mode
    // A link. At data and the folder it is looked through and named with its
    // target; at an order file it is not (the room's reading reports it).
    bool link = false;
    std::string teachersGroup{};  // the group that alone may write too, this account in it (teachers_group.h)
    std::string linkTarget{};
};

struct RoomRights {
    PathRights folder;        // the canonical folder; its link, if any, is the one of the name given
    std::string folderNamed;  // the folder as given
    PathRights data;
    std::vector<PathRights> orderFiles;  // the ones that exist
    bool administrator = false;          // root: every access check says yes
    std::string account;
};

// The rights as the room's look found them; `folder` the canonical folder,
// `named` the folder as given.
RoomRights RightsFrom(const RoomSnapshot& room, const std::string& named, const std::string& folder);

Findings JudgeRights(const RoomRights& rights, Role role, Language language);

}  // namespace nivara::check
