/*
 * Turns one line of mountinfo into facts about a mount and judges such facts against a table of
 * rules. ParseMountInfoLine splits the line, decodes its paths and gathers both option lists into
 * one, which the rules then query through OptionValue. JudgeMount walks the table from top to
 * bottom and turns every rule whose test holds into a finding, or writes a single OK when none
 * holds. The functions work on their arguments and constant tables alone: the mount, the lock
 * test's outcome and the presence of data must be established by the caller beforehand.
 */
#include "mount_rules.h"

#include <algorithm>
#include <sstream>

namespace nivara::check {

namespace {

// mountinfo escapes space, tab, newline and backslash in paths as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound asks for three characters after the backslash, so a backslash near the end, or
        // one without three octal digits behind it, is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space; "\134" gives 64 + 24 + 4 = 92, a
            // backslash.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // Together with the loop's ++i this passes the whole escape, so a decoded backslash is
            // not taken for the start of another one.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Adds to what `options` already holds, since the parser calls it twice on the same list. Empty
// pieces are dropped: "rw,,nolock" adds two options, and an empty list adds none.
void AppendOptions(const std::string& list, std::vector<std::string>& options) {
    std::stringstream stream(list);
    for (std::string option; std::getline(stream, option, ',');) {
        if (!option.empty()) {
            options.push_back(option);
        }
    }
}

bool IsNfs(const MountFacts& m) { return m.fsType == "nfs" || m.fsType == "nfs4"; }

// NFS v2 and v3 carry locks by the NLM side protocol, which the options below
// can switch off; v4 carries them in the protocol itself.
bool IsNfsV3OrOlder(const MountFacts& m) {
    // The type "nfs4" leaves here too: it names the version by itself.
    if (m.fsType != "nfs") {
        return false;
    }
    const auto vers = OptionValue(m, "vers");
    // A mount of type "nfs" that states no version counts as old, so the lock rules still look at
    // it. "vers=3" is old, "vers=4.2" is not.
    return !vers || vers->empty() || (*vers)[0] != '4';
}

bool IsCifs(const MountFacts& m) { return m.fsType == "cifs" || m.fsType == "smb3" || m.fsType == "smbfs"; }

bool IsFuse(const MountFacts& m) { return IsFuseFileSystem(m.fsType); }

// The FUSE file systems known to keep no locks with their servers, whatever
// a lock test on this machine shows (sshfs: SFTP has no locks).
bool KeepsNoLocks(const MountFacts& m) { return m.fsType == "fuse.sshfs" || m.fsType == "sshfs"; }

// What a rule looks at besides the mount itself.
struct Context {
    Role role;
    // Read by the FUSE rule only; the rules for the other file systems go by type and options.
    LockReach locks;
    bool dataPresent;
};

// One row of the table. The test is a plain function pointer, so a rule's lambda can capture
// nothing: whatever it needs has to come in through the mount or the Context.
struct MountRule {
    bool (*applies)(const MountFacts& mount, const Context& context);
    Status status;
    const char* foundEnglish;  // after "FOLDER is on TYPE (SOURCE, mounted at POINT): "
    const char* foundJapanese;
    const char* whyEnglish;
    const char* whyJapanese;
    const char* todoEnglish;
    const char* todoJapanese;
};

// Shared by the four rules under which locks stop reaching the server.
constexpr const char* kVanishesEnglish =
    "each machine's locks are then its own: the console and the seats no longer exclude each other, and a seat may "
    "read a file while the console rewrites it; nothing else reports this";
constexpr const char* kVanishesJapanese =
    "ロックが各機械の中だけになり、先生機と生徒機が互いを締め出さず、生徒機が書き換え中のファイルを読むことがあります。"
    "ほかに知らせるものはありません";

// The rules of docs/network-folders.md, "How to mount the folder".
const MountRule kMountRules[] = {
    {[](const MountFacts& m, const Context&) { return IsNfsV3OrOlder(m) && OptionValue(m, "nolock").has_value(); },
     Status::kFail, "nolock is set", "nolock 付き", kVanishesEnglish, kVanishesJapanese,
     "mount without nolock and run the lock daemon on this machine and the server (systemctl enable --now rpc-statd; "
     "nfs-common.service is masked on Debian), or use NFS v4",
     "nolock を外してマウントし、この機械とサーバーでロック デーモンを動かすか（systemctl enable --now rpc-statd。"
     "Debian では nfs-common.service はマスクされています）、NFS v4 を使ってください"},
    {[](const MountFacts& m, const Context&) {
         // nolock shows local_lock=all as well: one finding for the one cause.
         const auto value = OptionValue(m, "local_lock");
         // With "nolock,local_lock=all" only the rule above reports. Other values, such as none or
         // flock, pass.
         return IsNfsV3OrOlder(m) && !OptionValue(m, "nolock") && value && (*value == "posix" || *value == "all");
     },
     Status::kFail, "local_lock=posix or all is set", "local_lock=posix または all 付き", kVanishesEnglish,
     kVanishesJapanese, "mount without local_lock= (or with local_lock=none)",
     "local_lock= を外して（または local_lock=none で）マウントしてください"},
    {[](const MountFacts& m, const Context&) { return IsCifs(m) && OptionValue(m, "nobrl").has_value(); },
     Status::kFail, "nobrl is set", "nobrl 付き", kVanishesEnglish, kVanishesJapanese, "mount without nobrl",
     "nobrl を外してマウントしてください"},
    {[](const MountFacts& m, const Context& c) {
         // KeepsNoLocks stands on both sides: it admits the bare type "sshfs", which IsFuse does
         // not match, and it fails sshfs whatever the lock test said. Another FUSE type fails only
         // on kThisMachineOnly; kUnknown yields no finding from this rule.
         return (IsFuse(m) || KeepsNoLocks(m)) && (c.locks == LockReach::kThisMachineOnly || KeepsNoLocks(m));
     },
     Status::kFail, "its locks stay in this machine's kernel (the file system does not carry them to its server)",
     "ロックはこの機械のカーネルの中だけ（サーバーに届かない）", kVanishesEnglish, kVanishesJapanese,
     "serve the folder by NFS or SMB instead", "フォルダは NFS か SMB で共有してください"},
    // The kernel prints lookupcache= only when it is not the default, all.
    {[](const MountFacts& m, const Context&) {
         const auto value = OptionValue(m, "lookupcache");
         // A missing option therefore warns just as "all" does, for NFS v4 as well; "positive" or
         // "none" keeps the rule quiet.
         return IsNfs(m) && (!value || *value == "all");
     },
     Status::kWarn, "lookupcache=all (the default)", "lookupcache=all（既定）",
     "a seat that once found no order file may go on finding none for up to the folder's attribute timeout after "
     "the console created it",
     "命令ファイルが無いと一度見た生徒機は、先生機が作ったあともフォルダの属性の有効時間のあいだ無いと見続けることがあ"
     "ります",
     "mount with lookupcache=positive", "lookupcache=positive を付けてマウントしてください"},
    {[](const MountFacts& m, const Context&) { return IsNfs(m) && OptionValue(m, "nocto").has_value(); }, Status::kWarn,
     "nocto is set", "nocto 付き",
     "without close-to-open a seat may read an old order from its cache after the console wrote a new one",
     "close-to-open が無いと、先生機が新しい命令を書いたあとも生徒機がキャッシュの古い命令を読むことがあります",
     "mount without nocto", "nocto を外してマウントしてください"},
    // A seat's folder on a local disk with no data in it: the share's mount
    // failed or never came (nofail), and the seats poll an empty folder.
    {[](const MountFacts& m, const Context& c) { return c.role == Role::kSeat && !m.remote && !c.dataPresent; },
     Status::kFail, "the share is not mounted here (no data in a folder on the local disk)",
     "共有がここにマウントされていません（ローカルディスクのフォルダに data がありません）",
     "every seat here polls an empty folder of its own disk: it stays unlocked all lesson, and nothing shows an error",
     "この機械の生徒機は自分のディスクの空のフォルダを見続け、授業中ずっとロックされず、どこにもエラーが出ません",
     "mount the share with the admin guide's /etc/fstab line, adding x-systemd.automount (mounted at first use) or "
     "leaving out nofail (a failed mount then stops the boot visibly); then sudo mount -a and run the check again",
     "管理者ガイドの /etc/fstab の行でマウントしてください。x-systemd.automount を足す（最初に使うときにマウント）か、"
     "nofail を外します（マウントに失敗すると起動が目に見えて止まります）。そのあと sudo mount -a "
     "を実行し、もう一度チェックしてください"},
    {[](const MountFacts& m, const Context& c) { return c.role == Role::kSeat && !m.remote && c.dataPresent; },
     Status::kWarn, "a local file system", "ローカルのファイルシステム",
     "a seat on a local folder sees no teacher: the console writes the orders into the share on the server",
     "ローカルのフォルダを見る生徒機には先生機の命令が届きません（先生機はサーバーの共有に書きます）",
     "mount the room's share here (the admin guide, \"The shared folder\") or start the seat in it",
     "教室の共有をここにマウントするか（管理者ガイド「共有フォルダ」）、生徒機をその中で起動してください"},
};

std::string Describe(const MountFacts& mount, Language language) {
    const std::string where =
        mount.fsType + " (" + mount.source + Say(language, ", mounted at ", "、マウント先 ") + mount.mountPoint + ")";
    return where;
}

}  // namespace

std::optional<MountInfoLine> ParseMountInfoLine(const std::string& line) {
    // Fields are separated by one space each and may be empty (a tmpfs
    // mounted with an empty source prints "- tmpfs  rw"): split on every
    // space, never on runs of them.
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t space = line.find(' ', start);
        // The piece is stored before the end is tested, so the last field, which no space follows,
        // is kept too.
        fields.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    const auto dash = std::find(
        fields.begin() + std::min<std::ptrdiff_t>(6, static_cast<std::ptrdiff_t>(fields.size())), fields.end(), "-");
    // Six fixed fields, the "-" and three fields after it make ten at least. The search for "-"
    // starts behind the fixed six, so a mount point or root of that name is not mistaken for the
    // separator. In "45 30 0:52 / /srv/room rw shared:7 - nfs4 fileserver:/export rw" it stands at
    // index 7 with exactly four fields left, itself included.
    if (fields.size() < 10 || dash == fields.end() || fields.end() - dash < 4) {
        return std::nullopt;
    }
    MountInfoLine parsed;
    const std::string& device = fields[2];
    const auto colon = device.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // stoul throws on text that is no number or is out of range; caught here, it makes the line
    // count as unparsable, and MountHolding goes on to the next.
    try {
        parsed.major = static_cast<unsigned>(std::stoul(device.substr(0, colon)));
        parsed.minor = static_cast<unsigned>(std::stoul(device.substr(colon + 1)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // MountHolding compares this with a real folder path, so "/srv/class\040room" has to be
    // decoded first.
    parsed.facts.mountPoint = Unescape(fields[4]);
    AppendOptions(fields[5], parsed.facts.options);
    parsed.facts.fsType = dash[1];
    parsed.facts.source = Unescape(dash[2]);
    // The file system's own options go behind those of the mount point. OptionValue returns the
    // first match, so the mount point's entry wins if a name stands in both.
    AppendOptions(dash[3], parsed.facts.options);
    parsed.facts.remote = IsRemoteFileSystem(parsed.facts.fsType);
    return parsed;
}

bool IsRemoteFileSystem(const std::string& fsType) {
    static const char* const kRemote[] = {"nfs",       "nfs4", "cifs",  "smb3",   "smbfs", "9p",    "ceph",
                                          "glusterfs", "afs",  "ncpfs", "lustre", "gfs2",  "ocfs2", "fuse"};
    // "fuse." must stand at the very start. "fuseblk" matches neither test and counts as local.
    return std::find(std::begin(kRemote), std::end(kRemote), fsType) != std::end(kRemote) ||
           fsType.rfind("fuse.", 0) == 0;
}

std::optional<std::string> OptionValue(const MountFacts& mount, const std::string& name) {
    for (const std::string& option : mount.options) {
        if (option == name) {
            // An empty string, unlike nullopt, says that the option is there; rules for bare flags
            // therefore ask has_value() and not for a value.
            return std::string();
        }
        // The name has to fill everything before the "=": "vers" finds "vers=3" but not
        // "nfsvers=3". The size test comes first so that the index behind the name is valid.
        if (option.size() > name.size() && option.compare(0, name.size(), name) == 0 && option[name.size()] == '=') {
            return option.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

bool IsFuseFileSystem(const std::string& fsType) { return fsType == "fuse" || fsType.rfind("fuse.", 0) == 0; }

Findings JudgeMount(const std::string& folder, const MountFacts& mount, Role role, LockReach locks, bool dataPresent,
                    Language language) {
    const Context context{role, locks, dataPresent};
    Findings findings;
    // The search does not stop at the first hit. An NFS mount with "vers=3,nolock,nocto" gives a
    // FAIL for nolock, then a WARN for the absent lookupcache and one for nocto, in table order.
    for (const MountRule& rule : kMountRules) {
        if (!rule.applies(mount, context)) {
            continue;
        }
        Finding finding;
        finding.topic = "mount";
        finding.status = rule.status;
        finding.found = Say(language, folder + " is on " + Describe(mount, language) + ": " + rule.foundEnglish,
                            folder + " は " + Describe(mount, language) + "：" + rule.foundJapanese);
        finding.why = Say(language, rule.whyEnglish, rule.whyJapanese);
        finding.todo = Say(language, rule.todoEnglish, rule.todoJapanese);
        findings.push_back(std::move(finding));
    }
    if (findings.empty()) {
        Finding finding;
        finding.topic = "mount";
        finding.found = Say(language, folder + " is on " + Describe(mount, language) + ": no option voids the locks",
                            folder + " は " + Describe(mount, language) + "：ロックを無効にするオプションはありません");
        findings.push_back(std::move(finding));
    }
    return findings;
}

}  // namespace nivara::check
