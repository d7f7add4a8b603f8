// The seat's start entry as the freedesktop.org Desktop Entry standard reads it, and
// what the check makes of it: whether a session starts the seat from it, and
// in which folder.

#include "start_entry.h"

#include <gtest/gtest.h>

namespace nivara::check {
namespace {

using Strings = std::vector<std::string>;

// The text comes straight from the case, so no file needs to stand at the path that is passed in.
TEST(StartEntryFrom, ReadsTheKeysAsTheSessionDoes) {
    const struct {
        const char* name;
        const char* text;
        // Empty both when the key is absent and when Path= has no value.
        std::optional<std::string> folder;
        bool hidden;
        // The reverse of X-GNOME-Autostart-enabled: "false" and "0" set it. A word that is no
        // boolean, such as "no", leaves it false, as if the key were not there.
        bool gnomeDisabled;
        // Lists are split at ';', and the closing one adds no empty name: "GNOME;KDE;" gives two.
        // An escaped one stays in its name, so "X\;Y;Unity" gives "X;Y" and "Unity".
        Strings onlyShowIn;
        Strings notShowIn;
        std::optional<std::string> tryExec;
    } cases[] = {
        {"the package's entry",
         "[Desktop Entry]\nType=Application\nExec=NivaraSeat\nPath=/srv/nivara\n",
         "/srv/nivara",
         false,
         false,
         {},
         {},
         std::nullopt},
        {"spaces around '=' and at the line's ends",
         "[Desktop Entry]\n  Path =  /srv/nivara \nHidden= true\n",
         "/srv/nivara",
         true,
         false,
         {},
         {},
         std::nullopt},
        {"escapes in a value",
         "[Desktop Entry]\nPath=/srv/room\\s3\\\\a\n",
         "/srv/room 3\\a",
         false,
         false,
         {},
         {},
         std::nullopt},
        {"switched off in GNOME",
         "[Desktop Entry]\nPath=/srv/nivara\nX-GNOME-Autostart-enabled=false\n",
         "/srv/nivara",
         false,
         true,
         {},
         {},
         std::nullopt},
        {"GLib's 0 and 1",
         "[Desktop Entry]\nHidden=1\nX-GNOME-Autostart-enabled=0\n",
         std::nullopt,
         true,
         true,
         {},
         {},
         std::nullopt},
        {"Hidden=false and a word that is no boolean",
         "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=no\n",
         std::nullopt,
         false,
         false,
         {},
         {},
         std::nullopt},
        {"desktop lists, an escaped ';'",
         "[Desktop Entry]\nOnlyShowIn=GNOME;KDE;\nNotShowIn=X\\;Y;Unity\n",
         std::nullopt,
         false,
         false,
         {"GNOME", "KDE"},
         {"X;Y", "Unity"},
         std::nullopt},
        {"TryExec",
         "[Desktop Entry]\nTryExec=/usr/bin/NivaraSeat\n",
         std::nullopt,
         false,
         false,
         {},
         {},
         "/usr/bin/NivaraSeat"},
        {"only the [Desktop Entry] group counts",
         "[Desktop Action x]\nHidden=true\n[Desktop Entry]\nPath=/srv/nivara\n[Other]\nPath=/tmp\n",
         "/srv/nivara",
         false,
         false,
         {},
         {},
         std::nullopt},
        {"comments, blank lines, CR LF, a localized key",
         "# Hidden=true\r\n\r\n[Desktop Entry]\r\nPath[ja]=/tmp\r\nPath=/srv/nivara\r\n",
         "/srv/nivara",
         false,
         false,
         {},
         {},
         std::nullopt},
        {"the last of a key given twice",
         "[Desktop Entry]\nPath=/tmp\nPath=/srv/nivara\n",
         "/srv/nivara",
         false,
         false,
         {},
         {},
         std::nullopt},
        {"an empty Path names no folder", "[Desktop Entry]\nPath=\n", std::nullopt, false, false, {}, {}, std::nullopt},
        {"no group at all", "Path=/srv/nivara\nHidden=true\n", std::nullopt, false, false, {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StartEntry entry = StartEntryFrom("/etc/xdg/autostart/nivara-seat.desktop", c.text);
        // The last Path wins, but only inside [Desktop Entry]: with Path=/srv/nivara there and
        // Path=/tmp in a later [Other], the result is /srv/nivara. Path[ja] is a key of its own
        // and does not count as Path.
        EXPECT_EQ(entry.folder, c.folder);
        EXPECT_EQ(entry.hidden, c.hidden);
        EXPECT_EQ(entry.gnomeDisabled, c.gnomeDisabled);
        EXPECT_EQ(entry.onlyShowIn, c.onlyShowIn);
        EXPECT_EQ(entry.notShowIn, c.notShowIn);
        EXPECT_EQ(entry.tryExec, c.tryExec);
    }
}

// Keeps the order of the findings and drops their words, so that the table below does not depend
// on how they are phrased.
std::vector<Status> StatusesOf(const Findings& findings) {
    std::vector<Status> statuses;
    for (const Finding& finding : findings) {
        statuses.push_back(finding.status);
    }
    return statuses;
}

TEST(JudgeStartEntry, FailsWhereTheSessionWouldNotStartTheSeatAndSaysWhatItCannotTell) {
    // The room's folder that the check was asked about; each entry's folder is compared with it.
    const std::string folder = "/srv/nivara";
    // Starts from an entry that passes and lets the case change only what it is about. The
    // parameter is `auto` because each lambda has its own type.
    const auto entry = [&](auto change) {
        StartEntry made{"/home/s/.config/autostart/nivara-seat.desktop", folder};
        change(made);
        return made;
    };
    // Two names for one session, and a match with either is enough: OnlyShowIn=GNOME meets the
    // second, NotShowIn=ubuntu the first.
    const auto gnome = std::optional<Strings>(Strings{"ubuntu", "GNOME"});
    // What cannot be told warns, what surely stops the seat fails. OnlyShowIn without a known
    // desktop warns, but with no list the missing desktop does not matter. A TryExec path that is
    // missing fails, while a bare name that is not found only warns, as the session's PATH may
    // differ from this one. A resolved folder outweighs the written one: /mnt/room resolved to
    // /srv/nivara is fine, /srv/nivara resolved to /srv/other warns.
    const struct {
        const char* name;
        StartEntry entry;
        // Separate causes add up, in a fixed order: Hidden with another folder gives a FAIL, then
        // a WARN. An entry that could not be read gives one FAIL and nothing more.
        std::vector<Status> statuses;
    } cases[] = {
        {"a plain entry", entry([](StartEntry&) {}), {Status::kOk}},
        {"Hidden=true", entry([](StartEntry& e) { e.hidden = true; }), {Status::kFail}},
        {"switched off in GNOME", entry([](StartEntry& e) { e.gnomeDisabled = true; }), {Status::kFail}},
        {"both", entry([](StartEntry& e) { e.hidden = e.gnomeDisabled = true; }), {Status::kFail, Status::kFail}},
        {"OnlyShowIn names the session's desktop",
         entry([&](StartEntry& e) { e.onlyShowIn = {"GNOME"}, e.desktops = gnome; }),
         {Status::kOk}},
        {"OnlyShowIn leaves it out",
         entry([&](StartEntry& e) { e.onlyShowIn = {"KDE"}, e.desktops = gnome; }),
         {Status::kFail}},
        {"NotShowIn names it",
         entry([&](StartEntry& e) { e.notShowIn = {"ubuntu"}, e.desktops = gnome; }),
         {Status::kFail}},
        {"NotShowIn names another",
         entry([&](StartEntry& e) { e.notShowIn = {"KDE"}, e.desktops = gnome; }),
         {Status::kOk}},
        {"no desktop known (ssh)", entry([](StartEntry& e) { e.onlyShowIn = {"GNOME"}; }), {Status::kWarn}},
        {"no desktop known, no rule", entry([](StartEntry&) {}), {Status::kOk}},
        {"TryExec found", entry([](StartEntry& e) { e.tryExec = "NivaraSeat", e.tryExecFound = true; }), {Status::kOk}},
        {"TryExec path missing",
         entry([](StartEntry& e) { e.tryExec = "/opt/nivara/NivaraSeat", e.tryExecFound = false; }),
         {Status::kFail}},
        {"TryExec name not on this PATH",
         entry([](StartEntry& e) { e.tryExec = "NivaraSeat", e.tryExecFound = false; }),
         {Status::kWarn}},
        {"TryExec and no PATH to tell", entry([](StartEntry& e) { e.tryExec = "NivaraSeat"; }), {Status::kWarn}},
        {"Path= with a trailing slash", entry([](StartEntry& e) { e.folder = "/srv/nivara/"; }), {Status::kOk}},
        {"Path= through a link, resolved",
         entry([](StartEntry& e) { e.folder = "/mnt/room", e.resolvedFolder = "/srv/nivara"; }),
         {Status::kOk}},
        {"Path= elsewhere", entry([](StartEntry& e) { e.folder = "/srv/nivara2"; }), {Status::kWarn}},
        {"Path= resolved elsewhere",
         entry([](StartEntry& e) { e.folder = "/srv/nivara", e.resolvedFolder = "/srv/other"; }),
         {Status::kWarn}},
        {"Hidden and elsewhere",
         entry([](StartEntry& e) { e.hidden = true, e.folder = "/tmp"; }),
         {Status::kFail, Status::kWarn}},
        {"a FIFO at its name", entry([](StartEntry& e) { e.read = EntryRead::kNotRegular; }), {Status::kFail}},
        {"too long", entry([](StartEntry& e) { e.read = EntryRead::kTooLong; }), {Status::kFail}},
        {"unreadable", entry([](StartEntry& e) { e.read = EntryRead::kUnreadable; }), {Status::kFail}},
        {"its folders did not answer", entry([](StartEntry& e) { e.read = EntryRead::kUnanswered; }), {Status::kFail}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusesOf(JudgeStartEntry(folder, c.entry, Role::kSeat, Language::kEnglish)), c.statuses);
        // Only the number is compared in Japanese: the language may change the words but must not
        // add or drop a finding.
        EXPECT_EQ(JudgeStartEntry(folder, c.entry, Role::kSeat, Language::kJapanese).size(), c.statuses.size());
    }
    // NotShowIn without a known desktop, the counterpart of the ssh case above. This time the
    // words are checked, since the reader has to learn why there is no clear answer.
    const auto unknown =
        JudgeStartEntry(folder, entry([](StartEntry& e) { e.notShowIn = {"KDE"}; }), Role::kSeat, Language::kEnglish);
    // Ends the test unless there is exactly one finding, as unknown[0] below needs it.
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_NE(unknown[0].why.find("cannot be told"), std::string::npos) << unknown[0].why;
    // The variable's name must appear in the reason, so that the reader knows which setting was
    // absent.
    EXPECT_NE(unknown[0].why.find("XDG_CURRENT_DESKTOP"), std::string::npos) << unknown[0].why;
}

}  // namespace
}  // namespace nivara::check
