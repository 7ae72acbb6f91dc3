// The Win32 services and the backend's own rules: file causes from Win32 error codes,
// share modes, the serial probe, paths, the registry profile, the command interpreter, the
// record log's lock.

#include "framework/cfile.h"
#include "framework/cfile_exception.h"
#include "framework/current_directory.h"
#include "framework/paths.h"
#include "framework/command_interpreter_runner.h"
#include "iconic_painting.h"
#include "log_file_rules.h"
#include "system/files.h"
#include "system/record_log.h"
#include "system/serial_probe.h"
#include "system/win32_owner.h"
#include "temp_dir.h"
#include "win32_test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <thread>
#include <vector>

namespace {

// One row of the parameterised table: a Win32 error code and the file cause that CauseFromOsError
// is expected to return for it.
struct CodeCase {
    DWORD code;
    int cause;
};

// Google Test finds this overload by argument-dependent lookup and uses it to name a failing
// parameter, so a failure reads as, say, "error 32" and not as the struct's raw bytes.
void PrintTo(const CodeCase& c, std::ostream* out) { *out << "error " << c.code; }

class Win32ErrorToCause : public ::testing::TestWithParam<CodeCase> {};

TEST_P(Win32ErrorToCause, MapsTheSystemErrorToTheFileCause)
{
    // The code is cast to int because that is the type CauseFromOsError takes.
    EXPECT_EQ(CFileException::CauseFromOsError(static_cast<int>(GetParam().code)), GetParam().cause);
}

// Some causes are shared: ERROR_PATH_NOT_FOUND and ERROR_INVALID_NAME both expect 3, the two
// disk-full codes both expect 13, and ERROR_ALREADY_EXISTS and ERROR_NOT_SUPPORTED both expect 1,
// while NO_ERROR alone expects 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, Win32ErrorToCause,
    ::testing::Values(CodeCase{NO_ERROR, 0}, CodeCase{ERROR_FILE_NOT_FOUND, 2}, CodeCase{ERROR_PATH_NOT_FOUND, 3},
                      CodeCase{ERROR_INVALID_NAME, 3}, CodeCase{ERROR_TOO_MANY_OPEN_FILES, 4},
                      CodeCase{ERROR_ACCESS_DENIED, 5}, CodeCase{ERROR_INVALID_HANDLE, 6},
                      CodeCase{ERROR_CURRENT_DIRECTORY, 7}, CodeCase{ERROR_CANNOT_MAKE, 8}, CodeCase{ERROR_SEEK, 9},
                      CodeCase{ERROR_CRC, 10}, CodeCase{ERROR_SHARING_VIOLATION, 11},
                      CodeCase{ERROR_LOCK_VIOLATION, 12}, CodeCase{ERROR_DISK_FULL, 13},
                      CodeCase{ERROR_HANDLE_DISK_FULL, 13}, CodeCase{ERROR_HANDLE_EOF, 14},
                      CodeCase{ERROR_ALREADY_EXISTS, 1}, CodeCase{ERROR_NOT_SUPPORTED, 1}));

TEST(SerialProbe, AnOpenThatSharesNothingFailsWhileAnotherProgramHoldsTheDevice)
{
    // Wine does not keep serial ports exclusive, so the share mode is shown on a file:
    // the probe's open is the same call for either.
    TempDir dir;
    // An empty regular file is enough, because the probe only has to open it.
    const std::string device = dir.Write("device", "");
    EXPECT_EQ(sys::ProbeSerialDevice(device), sys::PortState::Available);
    {
        // The holder shares reading only, so the probe's open, which shares nothing, conflicts
        // with it and reports Busy; the holder's handle closes at the end of this block.
        const sys::UniqueHandle holder(
            ::CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder.IsSet());
        EXPECT_EQ(sys::ProbeSerialDevice(device), sys::PortState::Busy);
    }
    // A path that does not exist reads as Missing, not as Busy.
    EXPECT_EQ(sys::ProbeSerialDevice(dir / "missing"), sys::PortState::Missing);
}

TEST(ScriptFile, IsEmptiedAndWrittenButNeverThroughAHardLinkToAnotherFile)
{
    TempDir dir;
    // The earlier content is there so that the check below shows the open truncated it: only the
    // ten new bytes remain.
    const std::string script = dir.Write("VDFlash.bat", "an earlier, interrupted run");
    {
        CFile file;
        ASSERT_TRUE(file.Open(script.c_str(), CFile::modeCreate | CFile::shareExclusive | CFile::modeReadWrite));
        file.Write("echo off\r\n", 10);
        file.Close();
    }
    std::string written;
    ASSERT_TRUE(sys::ReadWholeFile(script, written));
    EXPECT_EQ(written, "echo off\r\n");

    // After the script is removed, its name is made a second name of precious.txt, so a truncating
    // open of the script would empty precious.txt; the open must fail and precious.txt must still
    // read "keep".
    const std::string precious = dir.Write("precious.txt", "keep");
    CFile::Remove(script.c_str());
    ASSERT_TRUE(::CreateHardLinkA(script.c_str(), precious.c_str(), nullptr));
    CFile file;
    EXPECT_FALSE(file.Open(script.c_str(), CFile::modeCreate | CFile::shareExclusive | CFile::modeReadWrite));
    ASSERT_TRUE(sys::ReadWholeFile(precious, written));
    EXPECT_EQ(written, "keep");
}

TEST(SerialProbe, PortsOpenByTheirDeviceNames)
{
    // COM4 and COM10 are pseudo-terminals of the test session; COM6 is nothing.
    EXPECT_EQ(sys::ProbeSerialDevice("\\\\.\\COM4"), sys::PortState::Available);
    EXPECT_EQ(sys::ProbeSerialDevice("\\\\.\\COM10"), sys::PortState::Available);
    EXPECT_EQ(sys::ProbeSerialDevice("\\\\.\\COM6"), sys::PortState::Missing);
}

// Writers on handles of their own (threads here: the lock keeps handles apart, as it keeps
// programs apart), each appending records larger than a page as fast as it can, while a
// reader reads: every record lands whole, and the reader is never kept out.
TEST(RecordLog, WritersAtOnceEachAppendWholeRecordsAndReadersAreNotKeptOut)
{
    TempDir dir;
    const std::string path = (dir.Path() / "VDFlash" / "clRFU.log").string();
    // Padding is (number % 5) * 2000 letters, so numbers 4, 9, and so on give 8000 bytes, larger
    // than a 4096-byte page; the letter 'a' + writer marks whose padding it is.
    const auto record = [](int writer, int number) {
        return "Writer: " + std::to_string(writer) + "\nNumber: " + std::to_string(number) + "\nPadding: " +
               std::string(static_cast<std::size_t>(number % 5) * 2000, static_cast<char>('a' + writer)) + "\n\n";
    };
    constexpr int kWriters = 3, kRecords = 150;
    // Each record here starts with the format's second field, "Writer: ", and ends with its third,
    // "\n\n".
    constexpr sys::RecordLogFormat kFormat {"log", "Writer: ", "\n\n", 10 * 1024, 64 * 1024 * 1024};
    // One failure counter per writer, plus the reader's at index kWriters; any non-empty string
    // returned by AppendRecord or ReadLastRecords counts as one failure.
    std::vector<int> failures(kWriters + 1);
    std::vector<std::thread> threads;
    for (int writer = 0; writer < kWriters; ++writer)
        threads.emplace_back([&, writer] {
            for (int number = 0; number < kRecords; ++number)
                failures[static_cast<std::size_t>(writer)] += !sys::AppendRecord(path, record(writer, number), kFormat).empty();
        });
    threads.emplace_back([&] {
        sys::LogTail tail;
        for (int read = 0; read < 50; ++read)
            failures[kWriters] += !sys::ReadLastRecords(path, kFormat, 10, tail).empty();
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters + 1, 0));

    std::string log = ReadFile(path);
    int next[kWriters] = {};
    // Each pass takes the text up to the first "\n\n" as one record and erases it with its
    // separator; the first "\n\n" is always the record's end, because inside a record lines are
    // separated by single newlines.
    for (std::size_t end; (end = log.find("\n\n")) != std::string::npos; log.erase(0, end + 2)) {
        // "Writer: " is eight characters, so log[8] is the writer's digit, a single digit for
        // writers 0 to 2.
        const int writer = log[8] - '0';
        ASSERT_TRUE(writer >= 0 && writer < kWriters) << log.substr(0, end);
        // Records of different writers may interleave, but each writer's must appear whole and in
        // order 0, 1, 2, and so on.
        ASSERT_EQ(log.substr(0, end + 2), record(writer, next[writer]++));
    }
    // Anything left over would be a torn or partial record.
    EXPECT_EQ(log, "");
    for (const int written : next)
        EXPECT_EQ(written, kRecords);
}

// What is no run log of the user's own is left alone, and the refusal says why: a file
// of other text, a second name of another file, a link to one.
TEST(RecordLog, IsNeverWrittenIntoAFileThatIsNoLogOfItsOwn)
{
    constexpr sys::RecordLogFormat kFormat {"run log", "Time: ", "\n\n", 1024, 1024 * 1024};
    TempDir dir;
    const std::string folder = (dir.Path() / "VDFlash").string();
    const std::string thesis = dir.Write("thesis.txt", "Chapter one\r\n");

    // This text does not begin with "Time: ", so it is refused; the write also puts the VDFlash
    // folder in place, where the hard link below is made.
    const std::string text = dir.Write("VDFlash\\text.log", "My thesis\r\n\r\nChapter one\r\n");
    EXPECT_EQ(sys::AppendRecord(text, "Time: 1\n\n", kFormat), text + " does not read as a run log; it is left as it is");
    EXPECT_EQ(ReadFile(text), "My thesis\r\n\r\nChapter one\r\n");

    const std::string second = folder + "\\second.log";
    ASSERT_TRUE(::CreateHardLinkA(second.c_str(), thesis.c_str(), nullptr));
    // The file has two names, so it is refused before anything is written through it into
    // thesis.txt.
    EXPECT_EQ(sys::AppendRecord(second, "Time: 1\n\n", kFormat), second + " has a second name (a hard link)");

    EXPECT_EQ(ReadFile(thesis), "Chapter one\r\n");
}

// Wine makes no reparse points (its CreateSymbolicLinkA makes nothing), so the rule that
// refuses one is tried on the information that opening a log itself gives.
TEST(RecordLog, RefusesAReparsePointAFolderAndASecondName)
{
    // Only the link count and the attributes are set; LogFileProblem is judged on these fields of
    // an otherwise zeroed record.
    BY_HANDLE_FILE_INFORMATION info {};
    info.nNumberOfLinks = 1;
    info.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    EXPECT_EQ(sys::LogFileProblem(info, "C:\\log"), "");
    info.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
    EXPECT_EQ(sys::LogFileProblem(info, "C:\\log"), "C:\\log is a link");
    // A reparse point is reported as a link even when it is also a directory, so the reparse check
    // comes before the directory check.
    info.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    EXPECT_EQ(sys::LogFileProblem(info, "C:\\log"), "C:\\log is a link");
    info.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    EXPECT_EQ(sys::LogFileProblem(info, "C:\\log"), "C:\\log is not a regular file");
    info.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    info.nNumberOfLinks = 2;
    EXPECT_EQ(sys::LogFileProblem(info, "C:\\log"), "C:\\log has a second name (a hard link)");
}

TEST(Paths, UseTheBackslashAndTheSystemsFullPath)
{
    EXPECT_EQ(AfxJoinPath("c:\\tools", "bin").Str(), "c:\\tools\\bin");
    // An empty base still gets the separator, giving a rooted "\bin".
    EXPECT_EQ(AfxJoinPath("", "bin").Str(), "\\bin");
    EXPECT_EQ(AfxDirectoryOf("C:\\Program Files\\VDFlash\\VDFlash.exe").Str(), "C:\\Program Files\\VDFlash");
    // A forward slash also counts as a separator.
    EXPECT_EQ(AfxDirectoryOf("Z:/opt/VDFlash.exe").Str(), "Z:/opt");
    EXPECT_EQ(AfxDirectoryOf("VDFlash.exe").Str(), "");
    // A relative path is resolved against the current directory, while an absolute one and the
    // empty string come back as they are.
    EXPECT_EQ(AfxAbsolutePath("tools").Str(), AfxJoinPath(AfxGetCurrentDirectory(), "tools").Str());
    EXPECT_EQ(AfxAbsolutePath("C:\\tools").Str(), "C:\\tools");
    EXPECT_EQ(AfxAbsolutePath("").Str(), "");
}

TEST(IconicPainting, CentresTheIconWithTheRoundingOfTheRule)
{
    // The origin on each axis is (outer - icon + 1) / 2: (160 - 32 + 1) / 2 = 64, (33 - 32 + 1) /
    // 2 = 1, and (0 - 32 + 1) / 2 = -31 / 2 = -15.
    EXPECT_EQ(backend::IconicIconOrigin(160, 24, 32, 32).x, 64);
    EXPECT_EQ(backend::IconicIconOrigin(160, 24, 32, 32).y, -3); // (24 - 32 + 1) / 2 truncates toward zero
    EXPECT_EQ(backend::IconicIconOrigin(33, 33, 32, 32).x, 1);
    EXPECT_EQ(backend::IconicIconOrigin(0, 0, 32, 32).y, -15);
}

class RegistryProfile : public ::testing::Test {
protected:
    // Win32TestApp clears the settings key when it is built and when it is destroyed, so each test
    // starts with nothing stored.
    Win32TestApp test;
};

TEST_F(RegistryProfile, KeepsDwordValuesBelowTheCompanyAndTheApplication)
{
    // With no value stored, the default given here, -1, comes back.
    EXPECT_EQ(test.app.ReadIntSetting("Settings", "ComPort", -1), -1);
    EXPECT_TRUE(test.app.WriteIntSetting("Settings", "ComPort", 3));
    EXPECT_TRUE(test.app.WriteIntSetting("Settings", "Baud", 19200));
    EXPECT_TRUE(test.app.WriteIntSetting("Settings", "ComPort", 10)); // only the last one survives
    EXPECT_EQ(test.app.ReadIntSetting("Settings", "ComPort", -1), 10);
    EXPECT_EQ(test.app.ReadIntSetting("Settings", "Baud", -1), 19200);

    DWORD type = 0, value = 0, size = sizeof value;
    // Registry key names are case-insensitive; RRF_RT_ANY accepts any type, so the stored type can
    // be checked as well as the value.
    ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Software\\Korventa Systems\\VDFlash\\Settings", "Baud", RRF_RT_ANY,
                             &type, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 19200U);
}

TEST_F(RegistryProfile, AValueOfAnotherFormReadsAsNothingStored)
{
    ::RegSetKeyValueA(HKEY_CURRENT_USER, "software\\Korventa Systems\\VDFlash\\Settings", "Baud", REG_SZ, "57600", 6);
    EXPECT_EQ(test.app.ReadIntSetting("Settings", "Baud", -1), -1);
    EXPECT_TRUE(test.app.WriteIntSetting("Settings", "Baud", -5));
    // The default here is 0, so getting -5 shows that the negative value was stored and read.
    EXPECT_EQ(test.app.ReadIntSetting("Settings", "Baud", 0), -5);
}

class CommandInterpreter : public ::testing::Test {
protected:
    TempDir dir;
    // This member is set before SetUp runs, so it holds the directory from before the change, and
    // TearDown restores it.
    std::string startDirectory = AfxGetCurrentDirectory().Str();
    // AfxSetCurrentDirectory returns 0 on success and a system error code otherwise.
    void SetUp() override { ASSERT_EQ(AfxSetCurrentDirectory(dir.String().c_str()), 0U); }
    void TearDown() override { AfxSetCurrentDirectory(startDirectory.c_str()); }
};

TEST_F(CommandInterpreter, RunsABatchFileByItsBareNameInTheCurrentDirectory)
{
    // %CD% expands to the current directory, so ran.txt shows where the interpreter ran the bare
    // name.
    dir.Write("VDFlash.bat", "echo off\r\necho ran in %CD%> ran.txt\r\n");
    unsigned error = 0;
    std::unique_ptr<CProcess> process = MakeCommandInterpreterRunner()->StartScript("VDFlash.bat", error);
    ASSERT_NE(process, nullptr) << "error " << error;
    process->Wait();
    // The process object is released before the file its script wrote is read.
    process.reset();
    EXPECT_EQ(ReadFile(dir / "ran.txt"), "ran in " + dir.String() + "\r\n");
}

// Two windows of the program for one folder: the script that one of them wrote stays its
// own, closed to every other writer, while the command interpreter reads and runs it, until
// the program removes it.
TEST_F(CommandInterpreter, AWrittenScriptIsHeldAgainstOtherWritersUntilItIsRemoved)
{
    const std::string script = dir / "VDFlash.bat";
    constexpr unsigned kScriptMode = CFile::modeCreate | CFile::shareExclusive | CFile::modeReadWrite;
    const std::string text = "echo off\r\necho ran> ran.txt\r\n";
    {
        CFile file;
        ASSERT_TRUE(file.Open(script.c_str(), kScriptMode));
        file.Write(text.data(), text.size());
        file.Close();
    }
    CFile second;
    // Even after the first CFile has been closed, a second open in the script's mode fails.
    EXPECT_FALSE(second.Open(script.c_str(), kScriptMode));
    const sys::UniqueHandle writer(::CreateFileA(script.c_str(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(writer.IsSet());
    // The refused writer's error is a sharing violation, not a missing file or a denied access.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    unsigned error = 0;
    std::unique_ptr<CProcess> process = MakeCommandInterpreterRunner()->StartScript("VDFlash.bat", error);
    ASSERT_NE(process, nullptr) << "error " << error;
    process->Wait();
    process.reset();
    EXPECT_EQ(ReadFile(dir / "ran.txt"), "ran\r\n");
    // The interpreter could read and run the script while it was held, and the script is
    // unchanged.
    EXPECT_EQ(ReadFile(script), text);

    CFile::Remove(script.c_str());
    EXPECT_FALSE(std::filesystem::exists(script));
    // Once the script is removed, the same mode opens again, as the next run's script would.
    ASSERT_TRUE(second.Open(script.c_str(), kScriptMode)); // the next run's
    second.Close();
    CFile::Remove(script.c_str());
}

TEST_F(CommandInterpreter, AScriptThatIsNotThereGivesTheSystemsErrorCode)
{
    unsigned error = 0;
    // When the script is missing, nothing starts and the system's own error code is returned.
    EXPECT_EQ(MakeCommandInterpreterRunner()->StartScript("VDFlash.bat", error), nullptr);
    EXPECT_EQ(error, static_cast<unsigned>(ERROR_FILE_NOT_FOUND));
}

} // namespace
