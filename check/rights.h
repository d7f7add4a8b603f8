#pragma once

// Who may write the room, judged by role: a seat's account must not be able
// to write data, an order file or the folder (a student could lock the room);
// the teacher's account must be able to create and write the order files,
// and nobody else should.

#include <string>
#include <vector>

#include "finding.h"
#include "texts.h"

namespace nivara::check {

// What the access checks said of one path.
struct PathRights {
    std::string path;
    bool exists = false;
    bool mayWrite = false;           // this account
    bool othersMayWrite = false;     // the group or everyone, by the mode
    bool link = false;               // a link, not looked through: the room's reading reports it
    std::string teachersGroup = {};  // the group that alone may write too, this account in it (teachers_group.h)
};

struct RoomRights {
    PathRights folder;
    PathRights data;
    std::vector<PathRights> orderFiles;  // the ones that exist
    bool administrator = false;          // root: every access check says yes
    std::string account;
};

RoomRights ReadRights(const std::string& folder);

Findings JudgeRights(const RoomRights& rights, Role role, Language language);

}  // namespace nivara::check
