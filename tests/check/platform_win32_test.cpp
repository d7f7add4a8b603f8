// The check's Windows side on real files: kinds, rights by the system's own
// access check, read-keeps-times, the volume, the account and the wide
// command line.

#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "access.h"
#include "file_error.h"
#include "mounts.h"
#include "temp_work_dir.h"
#include "terminal.h"
#include "win32_text.h"

namespace nivara::check {
namespace {

using nivara::testing::TempWorkDir;
namespace ex = nivara::exchange;

// Runs the check's Windows functions on real files, folders and volumes instead of on invented
// facts. The file tests each make a TempWorkDir of their own and fill it with WriteOrders(), so
// none depends on what another left behind. Where a special state is needed, the test sets it
// through the Win32 API (the read-only attribute, an access list, file times) and then asks the
// check's function about the same path. The last tests need no such state: they look at the
// volume, the account and the command line of the test process itself.
TEST(CanonicalFolderWin32, IsAbsoluteWithoutTheTrailingSeparatorAndAFolderOnly) {
    TempWorkDir dir;
    dir.WriteOrders(0, 0, "off\r\n");
    const std::string japanese = dir / "\u30CB\u30D0\u30E9 \u6559\u5BA4";  // "ニバラ 教室"
    std::filesystem::create_directory(std::filesystem::u8path(japanese));
    const std::string data = CanonicalFolder(dir / "data");
    EXPECT_EQ(data.find('/'), std::string::npos) << data;
    EXPECT_EQ(data.substr(1, 2), ":\\") << data;
    EXPECT_EQ(CanonicalFolder(dir / "data\\"), data);
    EXPECT_EQ(CanonicalFolder(dir / "data/../data/"), data);
    // `data` ends in the four letters "data", so its size less 4 is the length of the work folder
    // with its separator: for C:\t\data that is 9 - 4 = 5, and what follows is the Japanese name.
    EXPECT_EQ(CanonicalFolder(japanese).substr(data.size() - 4), "\u30CB\u30D0\u30E9 \u6559\u5BA4");
    EXPECT_THROW(CanonicalFolder(dir / "data/order0.ini"), ex::FileError);
    EXPECT_THROW(CanonicalFolder(dir / "nothing"), ex::FileError);
}

TEST(KindAtWin32, NamesWhatStandsAtEachName) {
    TempWorkDir dir;
    dir.WriteOrders(0, 0, "off\r\n");
    // A folder under an order file's name: the kind has to come from what is there, not from the
    // name.
    std::filesystem::create_directory(dir / "data/order1.ini");
    const struct {
        std::string path;
        FileKind kind;
    } cases[] = {
        {dir / "data/order0.ini", FileKind::kRegular},    {dir / "data\\order0.ini", FileKind::kRegular},
        {dir / "data/order1.ini", FileKind::kFolder},     {dir / "data/order2.ini", FileKind::kMissing},
        {dir / "nothing/order2.ini", FileKind::kMissing}, {dir / "data", FileKind::kFolder},
        {std::string("\xFF\xFE"), FileKind::kUnknown},  // not UTF-8: names nothing
    };
    // A missing parent folder counts as kMissing just like a missing file; kUnknown is expected
    // only for the name that is not valid UTF-8.
    for (const auto& c : cases) {
        EXPECT_EQ(KindAt(c.path), c.kind) << c.path;
    }
}

TEST(MayWriteWin32, FollowsTheAccessCheckAndTheReadOnlyAttribute) {
    TempWorkDir dir;
    dir.WriteOrders(0, 1, "off\r\n");
    const std::string readOnly = dir / "data/order1.ini";
    // DeleteFile refuses a read-only file, which is why the attribute is set back at the end of
    // the test.
    ASSERT_TRUE(::SetFileAttributesW(ex::WideFromUtf8(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(MayWrite(dir / "data/order0.ini"));
    EXPECT_TRUE(MayWrite(dir / "data"));
    EXPECT_FALSE(MayWrite(readOnly));
    // Only order0.ini and order1.ini were written. A file that does not exist is not writable,
    // even though its folder is.
    EXPECT_FALSE(MayWrite(dir / "data/order2.ini"));
    ::SetFileAttributesW(ex::WideFromUtf8(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A DACL of one entry for a well-known group, set on `path`.
void GrantOnly(const std::string& path, WELL_KNOWN_SID_TYPE who, DWORD rights) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    // Goes in as the buffer's capacity and comes back as the SID's real length.
    DWORD size = sizeof sid;
    ASSERT_TRUE(::CreateWellKnownSid(who, nullptr, sid, &size));
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = rights;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    // With TRUSTEE_IS_SID this field carries a pointer to the SID, not a name, hence the cast.
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
    PACL acl = nullptr;
    // No old list is passed in, so the new one holds this entry alone. The system allocates it and
    // LocalFree must release it.
    ASSERT_EQ(::SetEntriesInAclW(1, &access, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
    std::wstring name = ex::WideFromUtf8(path);
    // PROTECTED keeps the parent folder's inheritable entries out; with them the file would have
    // more than the one entry under test. The result is only stored here, because an ASSERT
    // returns at once and would skip LocalFree.
    const DWORD result = ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                                 nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    ASSERT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
}

// Everyone and the Administrators only: Wine keeps a file's DACL as the
// Unix mode, which holds the owner, the group and everyone, not other groups.
TEST(OthersMayWriteWin32, CountsWriteGrantedToAnyoneButOwnerAdministratorsAndSystem) {
    TempWorkDir dir;
    dir.WriteOrders(0, 3, "off\r\n");
    // Each case has a file of its own, so no access list replaces another's. Everyone counts with
    // plain write as well as with full access, but not with read; Administrators do not count even
    // with full access.
    const struct {
        int file;
        WELL_KNOWN_SID_TYPE who;
        DWORD rights;
        bool others;
    } cases[] = {
        {0, WinWorldSid, FILE_GENERIC_WRITE, true},
        {1, WinWorldSid, GENERIC_ALL, true},
        {2, WinWorldSid, FILE_GENERIC_READ, false},
        {3, WinBuiltinAdministratorsSid, FILE_ALL_ACCESS, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir / ("data/order" + std::to_string(c.file) + ".ini");
        GrantOnly(path, c.who, c.rights);
        EXPECT_EQ(OthersMayWrite(path), c.others) << path;
    }
}

// One look at each name: what stands there, its count of names (a hard
// link at an order name is told by it, as nNumberOfLinks gives it) and the
// rights of this account.
TEST(LookAtWin32, TellsKindNamesAndRights) {
    TempWorkDir dir;
    dir.WriteOrders(0, 1, "off\r\n");
    TempWorkDir::WriteBytes(dir / "precious", "a teacher's file\r\n");
    ASSERT_TRUE(::CreateHardLinkW(ex::WideFromUtf8(dir / "data/order2.ini").c_str(),
                                  ex::WideFromUtf8(dir / "precious").c_str(), nullptr));
    const struct {
        std::string path;
        FileKind kind;
        unsigned long names;
        bool mayRead;
    } cases[] = {
        {dir / "data/order0.ini", FileKind::kRegular, 1, true},  {dir / "data/order2.ini", FileKind::kRegular, 2, true},
        {dir / "precious", FileKind::kRegular, 2, true},         {dir / "data", FileKind::kFolder, 1, true},
        {dir / "data/order3.ini", FileKind::kMissing, 1, false},
    };
    for (const auto& c : cases) {
        const PathFacts facts = LookAt(c.path);
        EXPECT_EQ(facts.kind, c.kind) << c.path;
        EXPECT_EQ(facts.names, c.names) << c.path;
        EXPECT_EQ(facts.mayRead, c.mayRead) << c.path;
        EXPECT_EQ(facts.mayWrite, c.kind != FileKind::kMissing) << c.path;
    }
    EXPECT_TRUE(LookAt(dir / "data").mayEnter);
}

TEST(MountHoldingWin32, NamesTheVolumeOfTheFolder) {
    TempWorkDir dir;
    const auto mount = MountHolding(dir.path());
    ASSERT_TRUE(mount.has_value());
    EXPECT_FALSE(mount->fsType.empty());
    ASSERT_FALSE(mount->mountPoint.empty());
    // A volume's mount point keeps its trailing backslash, unlike the paths from CanonicalFolder.
    EXPECT_EQ(mount->mountPoint.back(), '\\') << mount->mountPoint;
    EXPECT_FALSE(mount->source.empty());
    EXPECT_THROW(MountHolding(dir / "nothing"), ex::FileError);
}

TEST(AccountWin32, HasAName) {
    EXPECT_FALSE(AccountName().empty());
    // A lone "?" would pass the check for an empty name, so it is ruled out separately.
    EXPECT_NE(AccountName(), "?");
}

TEST(CommandLineArgumentsWin32, AreTheCommandLinesArgumentsAfterTheProgram) {
    // The narrow argv is not read (0, nullptr): the wide command line is.
    // This test's own arguments are ASCII, which both spell alike.
    const auto arguments = CommandLineArguments(0, nullptr);
    // __argc counts the program's name too, hence the 1 less. A different size must stop the test
    // here, or the loop could index past the end of __argv.
    ASSERT_EQ(arguments.size(), static_cast<std::size_t>(__argc - 1));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        EXPECT_EQ(arguments[i], __argv[i + 1]) << i;
    }
}

}  // namespace
}  // namespace nivara::check
