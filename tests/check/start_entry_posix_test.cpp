// The seat's start entry as the check finds and reads it on Linux: the
// user's entry before the system's, only a regular file of a bounded size
// read (a FIFO at its name does not hold the check up), Path= resolved as a
// folder, TryExec and the session's desktop as far as the environment tells.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "start_entry.h"
#include "temp_work_dir.h"

namespace nivara::check {
namespace {

using testing::TempWorkDir;

// Sets the variables the entry is found and judged with, and puts them back.
class EntryEnvironment {
public:
    // The names are kept as pointers, not copied, so they must outlive this object; string
    // literals do. Give each name once: values are put back in the order they were saved, so a
    // second entry for a name would restore the first one's value.
    explicit EntryEnvironment(const std::vector<std::pair<const char*, std::optional<std::string>>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // Copied before Set runs, as a later setenv may invalidate what getenv returned. An
            // empty optional records that the variable was not set, so that it is removed again
            // and not left as an empty string.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            Set(name, value);
        }
    }
    // The environment belongs to the whole process: without this, later tests would run with this
    // case's folders and PATH. It also runs when a test is left early.
    ~EntryEnvironment() {
        for (const auto& [name, value] : saved_) {
            Set(name, value);
        }
    }
    // A copy would put the old values back a second time, perhaps over newer ones.
    EntryEnvironment(const EntryEnvironment&) = delete;
    EntryEnvironment& operator=(const EntryEnvironment&) = delete;

private:
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// SeatStartEntry takes no arguments, so a case can steer it only through the files it makes and
// the variables set in the loop below.
TEST(SeatStartEntry, ReadsTheEntryTheSessionReads) {
    // Ends in an open "Path=", so each case adds its own folder and line end.
    const std::string entryText = "[Desktop Entry]\nType=Application\nExec=NivaraSeat\nPath=";
    struct Case {
        const char* name;
        // Makes the user's entry (at `user`) and the system's (at `system`) in `dir`.
        std::function<void(const TempWorkDir& dir, const std::string& user, const std::string& system)> make;
        // Empty means the variable is removed, not set to an empty string.
        std::optional<std::string> desktop;  // XDG_CURRENT_DESKTOP
        // Must return void, because the ASSERT macros inside return without a value. They leave
        // only this function, and the loop goes on to the next case.
        std::function<void(const std::optional<StartEntry>& entry, const TempWorkDir& dir)> expect;
    };
    const auto write = [](const std::string& path, const std::string& text) { TempWorkDir::WriteBytes(path, text); };
    const Case cases[] = {
        {"none installed", [](const TempWorkDir&, const std::string&, const std::string&) {}, std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir&) { EXPECT_FALSE(e.has_value()); }},
        {"the user's Hidden entry hides the system's",
         [&](const TempWorkDir& d, const std::string& user, const std::string& system) {
             // Both entries exist, and the system's would start the seat. Only a search that stops
             // at the user's entry reports Hidden and the path under home.
             write(system, entryText + d.path() + "/room\n");
             write(user, "[Desktop Entry]\nHidden=true\n");
         },
         std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir& d) {
             ASSERT_TRUE(e.has_value());
             EXPECT_EQ(e->where, d / "home/autostart/nivara-seat.desktop");
             EXPECT_TRUE(e->hidden);
             EXPECT_FALSE(e->desktops.has_value()) << "no XDG_CURRENT_DESKTOP, as over ssh";
         }},
        {"a FIFO at the user's entry",
         [](const TempWorkDir&, const std::string& user, const std::string&) {
             // Nobody writes to this FIFO, so a plain blocking open for reading would wait for
             // ever: a wrong reading shows as a test that hangs, not as a failed check.
             ASSERT_EQ(::mkfifo(user.c_str(), 0644), 0);
         },
         std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir&) {
             ASSERT_TRUE(e.has_value());
             EXPECT_EQ(e->read, EntryRead::kNotRegular);
         }},
        {"a folder at the system's entry",
         [](const TempWorkDir&, const std::string&, const std::string& system) {
             // With no user's entry made, the search goes on to the system's, so this also shows
             // that the kind is checked there.
             std::filesystem::create_directory(system);
         },
         std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir&) {
             ASSERT_TRUE(e.has_value());
             EXPECT_EQ(e->read, EntryRead::kNotRegular);
         }},
        {"an entry larger than any start entry",
         [&](const TempWorkDir&, const std::string&, const std::string& system) {
             // The filler alone is as long as the limit; the text before it and the line end push
             // the file over.
             write(system, entryText + std::string(kMaxStartEntryBytes, 'x') + "\n");
         },
         std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir&) {
             ASSERT_TRUE(e.has_value());
             EXPECT_EQ(e->read, EntryRead::kTooLong);
         }},
        {"Path= with a trailing slash",
         [&](const TempWorkDir& d, const std::string&, const std::string& system) {
             write(system, entryText + d.path() + "/room/\n");
         },
         "ubuntu:GNOME",
         [](const std::optional<StartEntry>& e, const TempWorkDir& d) {
             ASSERT_TRUE(e.has_value());
             // canonical() is applied to the expected side as well, since the temporary folder may
             // itself be reached through a link. The trailing slash must be gone from the result.
             EXPECT_EQ(e->resolvedFolder, std::filesystem::canonical(d / "room").string());
             // The variable is split at the colon: "ubuntu:GNOME" gives two names, in that order.
             EXPECT_EQ(e->desktops, (std::optional<std::vector<std::string>>({"ubuntu", "GNOME"})));
         }},
        {"Path= through a link",
         [&](const TempWorkDir& d, const std::string&, const std::string& system) {
             // The entry names "linked", but the folder expected is "room", the one the link leads
             // to.
             std::filesystem::create_directory_symlink(d / "room", d / "linked");
             write(system, entryText + d.path() + "/linked\n");
         },
         std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir& d) {
             ASSERT_TRUE(e.has_value());
             EXPECT_EQ(e->resolvedFolder, std::filesystem::canonical(d / "room").string());
         }},
        {"TryExec a program that is not there",
         [&](const TempWorkDir& d, const std::string&, const std::string& system) {
             // Nothing is created at this path, so the answer must be a definite false and not an
             // empty optional, which would mean that it could not be told.
             write(system, "[Desktop Entry]\nTryExec=" + d.path() + "/NivaraSeat\n");
         },
         std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir&) {
             ASSERT_TRUE(e.has_value());
             EXPECT_EQ(e->tryExecFound, std::optional<bool>(false));
         }},
        {"TryExec a name on PATH",
         [&](const TempWorkDir&, const std::string&, const std::string& system) {
             // A name without a slash is looked up on PATH, which the loop sets to /usr/bin:/bin;
             // the case relies on `sh` being in one of them.
             write(system, "[Desktop Entry]\nTryExec=sh\n");
         },
         std::nullopt,
         [](const std::optional<StartEntry>& e, const TempWorkDir&) {
             ASSERT_TRUE(e.has_value());
             EXPECT_EQ(e->tryExecFound, std::optional<bool>(true));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that an entry, FIFO or link from one is not found by the
        // next.
        TempWorkDir dir;
        std::filesystem::create_directories(dir / "home/autostart");
        std::filesystem::create_directories(dir / "xdg/autostart");
        std::filesystem::create_directories(dir / "room");
        c.make(dir, dir / "home/autostart/nivara-seat.desktop", dir / "xdg/autostart/nivara-seat.desktop");
        // Must be a named variable: a temporary would put the old values back at the end of this
        // statement, before SeatStartEntry reads them. PATH is fixed so that the TryExec cases do
        // not depend on who runs the test.
        const EntryEnvironment environment({{"XDG_CONFIG_HOME", dir / "home"},
                                            {"XDG_CONFIG_DIRS", dir / "xdg"},
                                            {"XDG_CURRENT_DESKTOP", c.desktop},
                                            {"PATH", std::string("/usr/bin:/bin")}});
        c.expect(SeatStartEntry(), dir);
    }
}

}  // namespace
}  // namespace nivara::check
