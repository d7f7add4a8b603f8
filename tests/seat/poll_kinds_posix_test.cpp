// What a read and a poll make of everything that can stand at an order
// file's path on a POSIX system. The poll has no existence test of its own:
// the open's refusal serves as one, and for every kind of path the poll ends
// as the test would have ended it, hidden. The read never waits and never
// reads past its bound, whatever it meets.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "child_process.h"
#include "order_file.h"
#include "platform_support.h"
#include "poller.h"
#include "seed_drawing.h"
#include "temp_work_dir.h"

namespace nivara::seat {
namespace {

namespace ex = nivara::exchange;
using testing::TempWorkDir;

const char* ActionName(OrderAction action) {
    switch (action) {
        case OrderAction::ShowLocked:
            return "ShowLocked";
        case OrderAction::ShowWindowed:
            return "ShowWindowed";
        case OrderAction::HideWindow:
            return "HideWindow";
        case OrderAction::QuitAgent:
            return "QuitAgent";
    }
    return "?";
}

// "read | poll": the read as its line in quotes or its failure's code, the
// poll as its action and OrderText.
std::string Observe(const std::string& workDir, const std::string& path) {
    std::ostringstream out;
    try {
        const std::string line = ex::ReadOrderLine(path);
        out << '"' << line << '"';
    } catch (const ex::FileError& error) {
        out << error.code();
    }
    const PollResult poll = PollOrderFile(workDir, SeedDrawing(5));
    out << " | " << ActionName(poll.action) << ' ' << poll.orderText;
    return out.str();
}

TEST(PollKinds, EveryKindOfPathHidesWithoutWaitingOrHolding) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* observed;
        bool unprivileged = false;
    };
    int heldFifo = -1;
    const Case cases[] = {
        {"a plain file holding on", [](const std::string& p) { TempWorkDir::WriteBytes(p, "on\r\n"); },
         "\"on\" | ShowLocked on"},
        {"missing", [](const std::string&) {}, "2 | HideWindow NoFile"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "5 | HideWindow NoFile"},
        {"a FIFO nobody writes", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "\"\" | HideWindow "},
        {"a FIFO held open by a writer that writes nothing",
         [&](const std::string& p) {
             ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
             heldFifo = ::open(p.c_str(), O_RDWR | O_NONBLOCK);
             ASSERT_GE(heldFifo, 0);
         },
         "31 | HideWindow NoFile"},
        {"a symbolic link to /dev/null", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); },
         "\"\" | HideWindow "},
        {"a symbolic link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "234 | HideWindow NoFile"},
        {"a sparse 4 GiB file without a line feed",
         [](const std::string& p) { testing::MakeSparseFile(p, std::uint64_t{4} << 30); }, "234 | HideWindow NoFile"},
        {"an unreadable file",
         [](const std::string& p) {
             TempWorkDir::WriteBytes(p, "on\r\n");
             ::chmod(p.c_str(), 0);
         },
         "5 | HideWindow NoFile", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        dir.MakeDataFolder();
        const std::string path = ex::OrderPathFor(dir.path(), 5);
        c.make(path);
        if (!c.unprivileged) {
            EXPECT_EQ(Observe(dir.path(), path), c.observed);
        } else {
            const std::string report = dir / "observed.txt";
            TempWorkDir::WriteBytes(report, "");
            ::chmod(report.c_str(), 0666);  // the child runs as another user
            const int status = testing::RunUnprivileged([&] {
                std::ofstream(report) << Observe(dir.path(), path);
                return 0;
            });
            ASSERT_EQ(status, 0);
            EXPECT_EQ(TempWorkDir::ReadBytes(report), c.observed);
        }
        if (heldFifo >= 0) {
            ::close(heldFifo);
            heldFifo = -1;
        }
    }
}

// A seat whose every order file is a huge file or a link to /dev/zero keeps
// polling at its pace with no more memory than a small file's read takes.
TEST(PollKinds, PollingHugeFilesKeepsMemoryFlat) {
    TempWorkDir dir;
    dir.MakeDataFolder();
    for (int n = 0; n < ex::kReadOrderFiles; ++n) {
        const std::string path = ex::OrderPathFor(dir.path(), n);
        if (n % 2 == 0) {
            testing::MakeSparseFile(path, std::uint64_t{4} << 30);
        } else {
            std::filesystem::create_symlink("/dev/zero", path);
        }
    }
    const auto before = testing::PeakMemoryBytes();
    for (std::uint64_t poll = 0; poll < 200; ++poll) {
        ASSERT_EQ(PollOrderFile(dir.path(), poll).action, OrderAction::HideWindow);
    }
    EXPECT_LT(testing::PeakMemoryBytes() - before, std::uint64_t{16} << 20) << "a poll held a file's content";
}

}  // namespace
}  // namespace nivara::seat
