// The mount rules over real lines of /proc/self/mountinfo, as Linux prints
// them for each kind of share.

#include "mount_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nivara::check {
namespace {

// These options stop without a trailing comma and leave out nolock, local_lock= and lookupcache=,
// so that a case chooses those itself through Nfs3().
constexpr const char* kNfs3Options =
    "rw,vers=3,rsize=1048576,wsize=1048576,namlen=255,hard,proto=tcp,timeo=600,retrans=2,sec=sys,"
    "mountaddr=192.168.1.10,mountvers=3,mountport=20048,mountproto=udp";

std::string Nfs3(const std::string& extra) {
    // The first literal is wrapped in std::string because kNfs3Options is a plain pointer, and two
    // character pointers cannot be added.
    return std::string("412 29 0:52 / /srv/nivara rw,relatime shared:231 - nfs fileserver:/srv/export/nivara ") +
           kNfs3Options + extra + ",addr=192.168.1.10";
}

// The comma rule is the reverse of Nfs3(): `extra` follows "sec=sys,", so it ends with a comma, as
// in "lookupcache=pos,", or is empty. local_lock=none is fixed here, so a case varies only the
// other options.
std::string Nfs4(const std::string& extra) {
    return "413 29 0:53 / /srv/nivara rw,relatime shared:232 - nfs4 fileserver:/srv/export/nivara "
           "rw,vers=4.2,rsize=1048576,wsize=1048576,namlen=255,hard,proto=tcp,timeo=600,retrans=2,sec=sys," +
           extra + "clientaddr=192.168.1.21,local_lock=none,addr=192.168.1.10";
}

// As in Nfs4(), `extra` is empty or ends with a comma. "nobrl," lands between mapposix and rsize=,
// in the middle of the list, so the rule has to find an option wherever it stands.
std::string Cifs(const std::string& extra) {
    return "414 29 0:54 / /srv/nivara rw,relatime shared:233 - cifs //fileserver/nivara "
           "rw,vers=3.1.1,cache=strict,username=teacher,uid=1000,noforceuid,gid=1000,noforcegid,addr=192.168.1.10,"
           "file_mode=0755,dir_mode=0755,soft,nounix,serverino,mapposix," +
           extra + "rsize=4194304,wsize=4194304,bsize=1048576,echo_interval=60,actimeo=1,closetimeo=1";
}

// An aggregate, so that a row of the table is a plain braced list in the order of these members.
// The line is an owned string because the helpers build it at run time.
struct MountCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and wants no name twice.
    const char* name;
    std::string line;
    // The same ext4 line, with locks that reach the server and data present, is a WARN for a seat
    // and OK for a teacher.
    Role role;
    // The outcome of a lock test, handed in rather than measured. It does not outweigh the mount:
    // nolock is a FAIL even beside kServer, and sshfs is a FAIL with kUnknown, while another FUSE
    // type with kUnknown stays OK.
    LockReach locks;
    std::vector<Status> expected;  // one per finding, in the table's order
    // Stands last with a default, so that only the rows about a folder without data name it. With
    // false and unknown locks, a seat on ext4 gets a FAIL, while a seat on NFS v4 stays OK.
    bool dataPresent = true;       // whether data stands in the folder
};

class MountRulesTest : public ::testing::TestWithParam<MountCase> {};

// Runs one row through both steps, parsing and judging, so a row can fail because an option was
// misread as well as because a rule changed.
TEST_P(MountRulesTest, GivesTheFindingsOfTheTable) {
    const MountCase& c = GetParam();
    const auto parsed = ParseMountInfoLine(c.line);
    // Has to stop the test here, since parsed-> below may not be used on an empty optional.
    ASSERT_TRUE(parsed.has_value()) << c.line;
    // The folder is passed apart from the mount's facts because the two can differ: the ext4 rows
    // mount "/", and the folder lies below it.
    const Findings findings =
        JudgeMount("/srv/nivara", parsed->facts, c.role, c.locks, c.dataPresent, Language::kEnglish);
    // The statuses are gathered first and compared as one list, which checks their number and
    // order too: {kFail, kWarn, kWarn} does not match the same three in another order, nor a list
    // with a fourth.
    std::vector<Status> statuses;
    for (const Finding& finding : findings) {
        statuses.push_back(finding.status);
        EXPECT_EQ(finding.topic, "mount");
        // The text has to name the folder asked about. For a row mounted at "/", naming the mount
        // point alone would not pass.
        EXPECT_NE(finding.found.find("/srv/nivara"), std::string::npos) << finding.found;
        // An OK may leave out the reason and the remedy; a WARN or FAIL without either would leave
        // the reader with nothing to act on.
        if (finding.status != Status::kOk) {
            EXPECT_FALSE(finding.why.empty());
            EXPECT_FALSE(finding.todo.empty());
        }
    }
    EXPECT_EQ(statuses, c.expected);
}

const auto kOk = Status::kOk;
const auto kWarn = Status::kWarn;
const auto kFail = Status::kFail;
const auto kSeat = Role::kSeat;
const auto kTeacher = Role::kTeacher;

// The rows pin these rules. On NFS, lookupcache=pos, positive or none passes, its absence is a
// WARN, and nocto is a WARN of its own. On NFS v3, local_lock=posix or all is a FAIL but flock is
// not. On cifs and smb3, nobrl is a FAIL. Causes add up: nolock with nocto and no lookupcache=
// gives {kFail, kWarn, kWarn}. The lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Mounts, MountRulesTest,
    ::testing::Values(
        // nolock prints local_lock=all beside it: one FAIL for the one cause.
        MountCase{"nfs3_nolock", Nfs3(",nolock,local_lock=all,lookupcache=pos"), kSeat, LockReach::kServer, {kFail}},
        MountCase{"nfs3_locks", Nfs3(",local_lock=none,lookupcache=pos"), kSeat, LockReach::kServer, {kOk}},
        MountCase{"nfs3_default_lookupcache", Nfs3(",local_lock=none"), kSeat, LockReach::kServer, {kWarn}},
        MountCase{
            "nfs3_lookupcache_none", Nfs3(",local_lock=none,lookupcache=none"), kTeacher, LockReach::kServer, {kOk}},
        MountCase{
            "nfs3_local_lock_posix", Nfs3(",local_lock=posix,lookupcache=pos"), kSeat, LockReach::kServer, {kFail}},
        MountCase{
            "nfs3_local_lock_all", Nfs3(",local_lock=all,lookupcache=pos"), kTeacher, LockReach::kServer, {kFail}},
        MountCase{"nfs3_local_lock_flock", Nfs3(",local_lock=flock,lookupcache=pos"), kSeat, LockReach::kServer, {kOk}},
        MountCase{"nfs3_nolock_nocto_default_cache",
                  Nfs3(",nolock,nocto,local_lock=all"),
                  kSeat,
                  LockReach::kServer,
                  {kFail, kWarn, kWarn}},
        MountCase{"nfs4", Nfs4("lookupcache=pos,"), kSeat, LockReach::kServer, {kOk}},
        // NFS v4 carries its locks in the protocol: local_lock= is no matter there.
        MountCase{"nfs4_default_lookupcache", Nfs4(""), kSeat, LockReach::kServer, {kWarn}},
        MountCase{"nfs4_nocto", Nfs4("nocto,lookupcache=positive,"), kTeacher, LockReach::kServer, {kWarn}},
        MountCase{"cifs", Cifs(""), kSeat, LockReach::kServer, {kOk}},
        MountCase{"cifs_nobrl", Cifs("nobrl,"), kSeat, LockReach::kServer, {kFail}},
        MountCase{"smb3_nobrl",
                  "415 29 0:55 / /srv/nivara rw,relatime shared:234 - smb3 //fileserver/nivara "
                  "rw,vers=3.1.1,nobrl,uid=0",
                  kTeacher,
                  LockReach::kServer,
                  {kFail}},
        MountCase{"sshfs_local_locks",
                  "416 29 0:56 / /srv/nivara rw,nosuid,nodev,relatime shared:235 - fuse.sshfs "
                  "teacher@fileserver:/srv/nivara rw,user_id=1000,group_id=1000",
                  kSeat,
                  LockReach::kThisMachineOnly,
                  {kFail}},
        // sshfs keeps no locks with its server: told from the mount itself,
        // also where no order file was there to try a lock on.
        MountCase{"sshfs_without_a_lock_test",
                  "416 29 0:56 / /srv/nivara rw,nosuid,nodev,relatime shared:235 - fuse.sshfs "
                  "teacher@fileserver:/srv/nivara rw,user_id=1000,group_id=1000",
                  kSeat,
                  LockReach::kUnknown,
                  {kFail}},
        MountCase{"fuse_with_locks",
                  "417 29 0:57 / /srv/nivara rw,nosuid,nodev,relatime shared:236 - fuse.rclone nivara: "
                  "rw,user_id=0,group_id=0,allow_other",
                  kSeat,
                  LockReach::kServer,
                  {kOk}},
        MountCase{"fuse_unknown_locks",
                  "418 29 0:58 / /srv/nivara rw,nosuid,nodev,relatime - fuse slow_share "
                  "rw,user_id=0,group_id=0,allow_other",
                  kSeat,
                  LockReach::kUnknown,
                  {kOk}},
        MountCase{
            "ext4_seat", "29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw", kSeat, LockReach::kServer, {kWarn}},
        MountCase{"ext4_teacher",
                  "29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw",
                  kTeacher,
                  LockReach::kServer,
                  {kOk}},
        MountCase{"tmpfs_seat",
                  "31 29 0:27 / /srv/nivara rw,nosuid,nodev shared:5 - tmpfs tmpfs rw,size=8126584k,inode64",
                  kSeat,
                  LockReach::kServer,
                  {kWarn}},
        // A seat's folder on the local disk with no data: the share's mount
        // never came (nofail), the seats poll an empty folder.
        MountCase{"ext4_seat_share_not_mounted",
                  "29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw",
                  kSeat,
                  LockReach::kUnknown,
                  {kFail},
                  false},
        MountCase{"tmpfs_teacher_without_data",
                  "31 29 0:27 / /srv/nivara rw,nosuid,nodev shared:5 - tmpfs tmpfs rw,size=8126584k,inode64",
                  kTeacher,
                  LockReach::kUnknown,
                  {kOk},
                  false},
        MountCase{"nfs_seat_without_data", Nfs4("lookupcache=pos,"), kSeat, LockReach::kUnknown, {kOk}, false}),
    [](const ::testing::TestParamInfo<MountCase>& info) { return std::string(info.param.name); });

// The admin guide's fstab lines (section 2), as Linux prints them once
// mounted: lookupcache=positive as "pos", NFS v4's local_lock=none, CIFS's
// defaults; _netdev, x-systemd.* and credentials= stay in user space. Each
// passes without a WARN in the role it is given for.
TEST(MountRules, TheGuidesMountLines) {
    // There is no expected status here, because one OK finding is the answer for every line. The
    // seat lines are mounted ro and the teacher lines rw, so a read-only mount must not cost a
    // seat its OK.
    const struct {
        const char* name;
        std::string line;
        Role role;
    } cases[] = {
        {"nfs_seat",
         "420 29 0:60 / /srv/nivara ro,relatime shared:240 - nfs4 fileserver:/srv/export/nivara "
         "ro,vers=4.2,rsize=1048576,wsize=1048576,namlen=255,hard,proto=tcp,timeo=600,retrans=2,sec=sys,"
         "clientaddr=192.168.1.31,lookupcache=pos,local_lock=none,addr=192.168.1.10",
         Role::kSeat},
        {"nfs_teacher",
         "421 29 0:61 / /srv/nivara rw,relatime shared:241 - nfs4 fileserver:/srv/export/nivara "
         "rw,vers=4.2,rsize=1048576,wsize=1048576,namlen=255,hard,proto=tcp,timeo=600,retrans=2,sec=sys,"
         "clientaddr=192.168.1.21,lookupcache=pos,local_lock=none,addr=192.168.1.10",
         Role::kTeacher},
        {"cifs_seat",
         "422 29 0:62 / /srv/nivara ro,relatime shared:242 - cifs //fileserver/nivara "
         "ro,vers=3.1.1,cache=strict,username=nivara-seat,domain=SCHOOL,uid=0,noforceuid,gid=0,noforcegid,"
         "addr=192.168.1.10,file_mode=0755,dir_mode=0755,soft,nounix,serverino,mapposix,rsize=4194304,"
         "wsize=4194304,bsize=1048576,echo_interval=60,actimeo=1,closetimeo=1",
         Role::kSeat},
        {"cifs_teacher",
         "423 29 0:63 / /srv/nivara rw,relatime shared:243 - cifs //fileserver/nivara "
         "rw,vers=3.1.1,cache=strict,username=teacher,domain=SCHOOL,uid=1001,forceuid,gid=1002,forcegid,"
         "addr=192.168.1.10,file_mode=0664,dir_mode=0775,soft,nounix,serverino,mapposix,rsize=4194304,"
         "wsize=4194304,bsize=1048576,echo_interval=60,actimeo=1,closetimeo=1",
         Role::kTeacher},
        {"cifs_teacher_kerberos",
         "424 29 0:64 / /srv/nivara rw,relatime shared:244 - cifs //fileserver/nivara "
         "rw,vers=3.1.1,sec=krb5,cruid=0,cache=strict,multiuser,uid=0,noforceuid,gid=0,noforcegid,"
         "addr=192.168.1.10,file_mode=0755,dir_mode=0755,soft,nounix,serverino,mapposix,rsize=4194304,"
         "wsize=4194304,bsize=1048576,echo_interval=60,actimeo=1,closetimeo=1",
         Role::kTeacher},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseMountInfoLine(c.line);
        // Ends the whole test, not just this round of the loop, so the lines after a failing one
        // are not tried.
        ASSERT_TRUE(parsed.has_value()) << c.name;
        // Locks that reach the server and data that is present are given, so that a WARN or FAIL
        // here can come only from the mount line or the role.
        const Findings findings = JudgeMount("/srv/nivara", parsed->facts, c.role, LockReach::kServer,
                                             /*dataPresent=*/true, Language::kEnglish);
        // Also guards the next line: front() on an empty list is undefined.
        ASSERT_EQ(findings.size(), 1u) << c.name;
        EXPECT_EQ(findings.front().status, Status::kOk) << c.name << ": " << findings.front().found;
    }
}

TEST(ParseMountInfoLine, ReadsTheFieldsAroundTheOptionalOnes) {
    // Two optional fields stand before the lone "-" here, and other lines have one or none, so the
    // type and source must be found from the "-" and not by counting from the start. "\\040" is
    // the four characters \040 in the line, the kernel's octal escape for a space (octal 40 is
    // 32).
    const auto parsed = ParseMountInfoLine(
        "36 35 98:17 /mnt1 /srv/room\\040one rw,noatime master:1 propagate_from:2 - nfs4 server:/x rw,vers=4.1");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->major, 98u);
    EXPECT_EQ(parsed->minor, 17u);
    EXPECT_EQ(parsed->facts.mountPoint, "/srv/room one");
    EXPECT_EQ(parsed->facts.fsType, "nfs4");
    EXPECT_EQ(parsed->facts.source, "server:/x");
    EXPECT_TRUE(parsed->facts.remote);
    // vers= comes from the last field and noatime from the one before the optional fields, so a
    // lookup has to cover both option lists.
    EXPECT_EQ(OptionValue(parsed->facts, "vers"), std::optional<std::string>("4.1"));
    // An option without a value gives an empty string, which is not the same as the empty optional
    // for an option that is absent.
    EXPECT_EQ(OptionValue(parsed->facts, "noatime"), std::optional<std::string>(""));
    EXPECT_FALSE(OptionValue(parsed->facts, "nolock").has_value());
}

// Fields are single-space separated and may be empty, as the kernel prints
// them: none is dropped, and the line is not mistaken for another.
TEST(ParseMountInfoLine, KeepsEmptyFields) {
    // Two spaces in a row enclose an empty field. In the first line the source is empty; if it
    // were dropped, "rw,size=1024k" would be taken for the source. The last line ends in two
    // spaces: an empty source, then empty options.
    const struct {
        const char* line;
        const char* fsType;
        const char* source;
        // Shows that the options after the source are added behind the mount's own, and that an
        // empty list adds no entry: the second line ends with "relatime", not with "".
        const char* lastOption;
    } cases[] = {
        {"95 29 0:60 / /srv/nivara rw,relatime shared:50 - tmpfs  rw,size=1024k", "tmpfs", "", "size=1024k"},
        {"96 29 0:61 / /srv/nivara rw,relatime - fuse.sshfs teacher@fileserver:/x ", "fuse.sshfs",
         "teacher@fileserver:/x", "relatime"},
        {"97 29 0:62 / /srv/nivara rw - 9p  ", "9p", "", "rw"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseMountInfoLine(c.line);
        ASSERT_TRUE(parsed.has_value()) << c.line;
        EXPECT_EQ(parsed->facts.mountPoint, "/srv/nivara") << c.line;
        EXPECT_EQ(parsed->facts.fsType, c.fsType) << c.line;
        EXPECT_EQ(parsed->facts.source, c.source) << c.line;
        // back() needs at least one option, so the test stops here if there is none.
        ASSERT_FALSE(parsed->facts.options.empty()) << c.line;
        EXPECT_EQ(parsed->facts.options.back(), c.lastOption) << c.line;
    }
}

TEST(ParseMountInfoLine, RefusesWhatIsNoMountLine) {
    // In turn: nothing at all, one word, no lone "-", a device that is not two numbers, and a line
    // that ends at the "-" with no type after it. The last differs from "- 9p  " above, where the
    // spaces show that the fields are there but empty.
    for (const char* line : {"", "garbage", "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 ext3 /dev/root rw",
                             "36 35 x:y /mnt1 /mnt2 rw - ext3 /dev/root rw", "1 2 3:4 / / rw -"}) {
        EXPECT_FALSE(ParseMountInfoLine(line).has_value()) << line;
    }
}

}  // namespace
}  // namespace nivara::check
