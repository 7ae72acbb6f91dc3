// The vdflash command, run on an installation and a home folder of the test's own, with a
// stand-in that records how VDFlash would have been started.

#include "system/child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Written into the installation's bin folder, each holding its own name; every one should get a
// link of the same name in the user's bin folder.
const char* const kInstalledFiles[] = {"Version.txt", "VD4-NW.bin", "coldload.bin", "pilot.bin", "clRFU"};

unsigned Mode(const std::string& path)
{
    struct stat status {};
    // Permission bits including setuid, setgid and sticky, of the path itself since lstat does not
    // follow a link; 0 when it cannot be read.
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A folder that the group dialout may write to: a group shared with others.
void MakeWritableForDialout(const std::string& path)
{
    // An ASSERT here ends only this helper, not the test that called it.
    const ::group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    fs::create_directories(path);
    // A uid of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), dialout->gr_gid), 0) << path;
    // Mode 0770: the group, dialout, may write.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_all);
}

// Moves the home folder to target, below the test's root, and leaves a link in its place.
void MoveHomeBehindALink(const std::string& home, const std::string& target)
{
    fs::create_directories(fs::path(target).parent_path());
    // The rename must come before create_symlink, which would fail with home still in place.
    fs::rename(home, target);
    fs::create_symlink(target, home);
}

class Launcher : public ::testing::Test {
protected:
    TempDir root;
    // These initializers use root, so root must stay declared before them.
    std::string installed = root / "usr/lib/vdflash";
    std::string home = root / "home";
    std::string folder = home + "/.local/share/vdflash";
    // What the last Run printed on standard output and standard error.
    std::string out, err;

    Launcher()
    {
        fs::create_directories(installed + "/bin");
        fs::create_directories(root / "usr/bin");
        fs::create_directories(home);
        fs::copy_file(VDFLASH_LAUNCHER, root / "usr/bin/vdflash");
        fs::copy_file(LAUNCH_RECORD_PROGRAM, installed + "/VDFlash");
        for (const char* name : kInstalledFiles)
            root.Write("usr/lib/vdflash/bin/" + std::string(name), name);
    }

    // Runs the command with the words after it and the environment settings before it;
    // its exit status.
    int Run(const std::string& words = "", const std::string& environment = "")
    {
        int error = 0;
        // env -u drops any XDG_DATA_HOME of the test's own, so only the environment argument can
        // set one; words go unquoted, so the shell splits them into arguments, and output goes to
        // files read after the wait.
        sys::ChildProcess command = sys::ChildProcess::Start(
            "/bin/sh",
            {"-c", "exec env -u XDG_DATA_HOME HOME='" + home + "' LAUNCH_RECORD='" + (root / "started") + "' " + environment +
                       " '" + (root / "usr/bin/vdflash") + "' " + words + " >'" + (root / "out") + "' 2>'" + (root / "err") + "'"},
            error);
        EXPECT_EQ(error, 0);
        const int status = command.Wait();
        out = ReadFile(root / "out");
        err = ReadFile(root / "err");
        return status;
    }

    std::string StartedBy() const { return ReadFile(root / "started"); }
};

TEST_F(Launcher, StartsVDFlashByTheUsersOwnFolderOfLinksToTheInstallation)
{
    ASSERT_EQ(Run(), 0) << err;
    EXPECT_EQ(StartedBy(), folder + "/VDFlash\n");
    // 0700U: only the owner may read, write or enter.
    EXPECT_EQ(Mode(folder), 0700U);
    EXPECT_EQ(Mode(folder + "/bin"), 0700U);
    for (const char* name : kInstalledFiles)
        EXPECT_EQ(fs::read_symlink(folder + "/bin/" + name), fs::path(installed + "/bin/" + name)) << name;
    EXPECT_EQ(fs::read_symlink(folder + "/VDFlash"), fs::path(installed + "/VDFlash"));

    // XDG_DATA_HOME names the data folder, when it is an absolute path.
    ASSERT_EQ(Run("", "XDG_DATA_HOME='" + (root / "data") + "'"), 0) << err;
    EXPECT_EQ(StartedBy(), root / "data/vdflash/VDFlash\n");
    // A relative XDG_DATA_HOME is ignored and the folder under HOME is used again.
    ASSERT_EQ(Run("", "XDG_DATA_HOME=relative"), 0) << err;
    EXPECT_EQ(StartedBy(), folder + "/VDFlash\n");
}

TEST_F(Launcher, RenewsTheLinksAndKeepsTheUsersOwnFiles)
{
    ASSERT_EQ(Run(), 0) << err;
    // The first run made the folder; now one link is pointed elsewhere, a stale link is added and
    // a file of the user's own is written, to see what the second run changes.
    fs::remove(folder + "/bin/clRFU");
    fs::create_symlink(root / "elsewhere", folder + "/bin/clRFU");
    fs::create_symlink(installed + "/bin/VD3-NW.bin", folder + "/bin/VD3-NW.bin"); // no longer installed
    root.Write("home/.local/share/vdflash/bin/notes.txt", "mine");

    ASSERT_EQ(Run(), 0) << err;
    EXPECT_EQ(fs::read_symlink(folder + "/bin/clRFU"), fs::path(installed + "/bin/clRFU"));
    // No link is left for a file the installation lacks.
    EXPECT_FALSE(fs::is_symlink(folder + "/bin/VD3-NW.bin"));
    EXPECT_EQ(ReadFile(folder + "/bin/notes.txt"), "mine");
}

// One accepted setup: arrange builds it under the test's root before the run.
struct AcceptedCase {
    const char* name;
    void (*arrange)(const std::string& root);
    const char* home;     // HOME, below the test's root
    const char* realHome; // the folder it leads to
};

// Lets gtest name each parameter by its case name in its output.
void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

class LauncherAccepts : public Launcher, public ::testing::WithParamInterface<AcceptedCase> {};

// Ordinary setups: files made under umask 002, a home folder reached through a link.
// VDFlash is started by the resolved path, whose folders are the ones judged.
TEST_P(LauncherAccepts, FoldersThatOnlyTheUserCanChange)
{
    // Arrange runs with the fixture's default home still in place; home is then reset so Run
    // passes the case's HOME.
    GetParam().arrange(root.String());
    home = root / GetParam().home;
    ASSERT_EQ(Run(), 0) << err;
    // Expected paths use the folder reached after links, realHome, not the HOME given.
    const std::string resolved = root / (GetParam().realHome + std::string("/.local/share/vdflash"));
    EXPECT_EQ(StartedBy(), resolved + "/VDFlash\n");
    EXPECT_EQ(fs::read_symlink(resolved + "/bin/clRFU"), fs::path(installed + "/bin/clRFU"));
    EXPECT_EQ(Mode(resolved), 0700U);
}

const AcceptedCase kAcceptedCases[] = {
    AcceptedCase{
        "DataHomeWritableByTheUsersOwnGroup",
        [](const std::string& root) {
            // The group of a folder that the test makes is the user's own: root's
            // here, an ordinary user's private group when run as one.
            fs::create_directories(root + "/home/.local/share/vdflash");
            // Mode 0775 on each: writable by the owner's group, readable and enterable by others.
            for (const char* folder : {"/home", "/home/.local", "/home/.local/share", "/home/.local/share/vdflash"})
                fs::permissions(root + folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                                   fs::perms::others_exec);
        },
        "home", "home"},
    AcceptedCase{"HomeIsALink",
                 [](const std::string& root) { MoveHomeBehindALink(root + "/home", root + "/disk/ann"); }, "home",
                 "disk/ann"},
    AcceptedCase{"FolderAboveHomeIsALink",
                 [](const std::string& root) {
                     fs::create_directories(root + "/disk/users");
                     fs::rename(root + "/home", root + "/disk/users/ann");
                     // HOME becomes users/ann, reached through the link users to disk/users.
                     fs::create_symlink(root + "/disk/users", root + "/users");
                 },
                 "users/ann", "disk/users/ann"}};

// Each case runs as root and, by scripts/test-ordinary-user, as an ordinary user in a
// private group of their own and in the shared group dialout.
INSTANTIATE_TEST_SUITE_P(Cases, LauncherAccepts, ::testing::ValuesIn(kAcceptedCases));
// The same cases again under a second prefix, for the ordinary-user run named above.
INSTANTIATE_TEST_SUITE_P(OrdinaryUser, LauncherAccepts, ::testing::ValuesIn(kAcceptedCases));

// One refused setup: said is text that standard error must contain.
struct RefusalCase {
    const char* name;
    void (*arrange)(const std::string& installed, const std::string& folder);
    const char* said;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class LauncherRefuses : public Launcher, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LauncherRefuses, WhatOtherUsersCouldChangeAndStartsNothing)
{
    GetParam().arrange(installed, folder);
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err.find(GetParam().said), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(root / "started"));
}

const RefusalCase kRefusalCases[] = {
    RefusalCase{"FolderWritableByOthers",
                [](const std::string&, const std::string& folder) {
                    fs::create_directories(folder);
                    // perms::all is 0777, writable by every user.
                    fs::permissions(folder, fs::perms::all);
                },
                "other users can write to"},
    RefusalCase{"BinWritableByOthers",
                [](const std::string&, const std::string& folder) {
                    fs::create_directories(folder + "/bin");
                    fs::permissions(folder + "/bin", fs::perms::all);
                },
                "other users can write to"},
    RefusalCase{"FolderIsALink",
                [](const std::string& installed, const std::string& folder) {
                    fs::create_directories(fs::path(folder).parent_path());
                    // The user's folder is itself a link, here to the installation.
                    fs::create_symlink(installed, folder);
                },
                "is a symbolic link"},
    RefusalCase{
        "InstallationWritableByOthers",
        [](const std::string& installed, const std::string&) { fs::permissions(installed + "/bin", fs::perms::all); },
        "bin; it is not used"},
    RefusalCase{"InstalledFileWritableByOthers",
                [](const std::string& installed, const std::string&) {
                    fs::permissions(installed + "/bin/clRFU", fs::perms::all);
                },
                "bin/clRFU; it is not used"},
    RefusalCase{"FolderAboveWritableByOthers",
                [](const std::string&, const std::string& folder) {
                    // Three parents up from home/.local/share/vdflash is the home folder itself.
                    const fs::path home = fs::path(folder).parent_path().parent_path().parent_path();
                    fs::permissions(home, fs::perms::all);
                },
                "other users can write to a folder above"},
    RefusalCase{
        "FolderAboveWritableByASharedGroup",
        [](const std::string&, const std::string& folder) { MakeWritableForDialout(fs::path(folder).parent_path()); },
        "other users can write to a folder above"},
    RefusalCase{"FolderWritableByASharedGroup",
                [](const std::string&, const std::string& folder) { MakeWritableForDialout(folder); },
                "other users can write to"},
    RefusalCase{"HomeLinksIntoAFolderOthersCanWrite",
                [](const std::string&, const std::string& folder) {
                    const fs::path home = fs::path(folder).parent_path().parent_path().parent_path();
                    // A 0777 folder beside home; home is moved into it and left behind a link, so
                    // its real path passes through a folder anyone can write.
                    const fs::path shared = home.parent_path() / "shared";
                    fs::create_directories(shared);
                    fs::permissions(shared, fs::perms::all);
                    MoveHomeBehindALink(home, shared / "ann");
                },
                "other users can write to a folder above"},
    RefusalCase{"InstallationReachedThroughAFolderOthersCanWrite",
                [](const std::string& installed, const std::string&) {
                    const fs::path lib = fs::path(installed).parent_path();
                    const fs::path shared = lib.parent_path() / "shared";
                    fs::create_directories(shared);
                    fs::permissions(shared, fs::perms::all);
                    // usr/lib moves into the world-writable usr/shared and is reached by a link at
                    // its old place, so installed still resolves.
                    fs::rename(lib, shared / "lib");
                    fs::create_symlink(shared / "lib", lib);
                },
                "the installation in"}};

INSTANTIATE_TEST_SUITE_P(Cases, LauncherRefuses, ::testing::ValuesIn(kRefusalCases));
INSTANTIATE_TEST_SUITE_P(OrdinaryUser, LauncherRefuses, ::testing::ValuesIn(kRefusalCases));

TEST_F(Launcher, AnswersHelpAndVersionAndRefusesOtherArguments)
{
    EXPECT_EQ(Run("--help"), 0);
    // rfind from 0 returns 0 only when out begins with the text.
    EXPECT_EQ(out.rfind("Usage: vdflash", 0), 0U) << out;
    EXPECT_EQ(Run("--version"), 0);
    EXPECT_EQ(out, "vdflash " VDFLASH_VERSION "\n");
    // Exit status 2 for an argument it does not know, with the error and hint on standard error.
    EXPECT_EQ(Run("--bogus"), 2);
    EXPECT_EQ(err, "vdflash: unknown argument: --bogus\nTry 'vdflash --help'.\n");
    // Help and version together are also refused with status 2.
    EXPECT_EQ(Run("--help --version"), 2);
    EXPECT_FALSE(fs::exists(root / "started"));
    // None of these runs makes the user's folder or starts VDFlash.
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
