// The run log as a file: each record on lines of its own, appended whole, and a record
// that a killed writer left cut short removed by the next writer and unseen by readers;
// what is no run log, or no file of the user's own, left alone; the log kept bounded.

#include "run_log.h"
#include "system/record_log.h"
#include "fake_wait_clock.h"
#include "system/unique_fd.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace flash;

// Builds the record of a successful update with every field set, which the tests then change a
// field at a time; the two counts at the end of the device's values come out as the Retries line's
// 2 frames and 1 answer.
RunRecord AnUpdate()
{
    RunRecord record;
    record.started = 1700000000;
    record.tool = "clRFU 1.2.0";
    record.host = "bench-2";
    record.user = "ann";
    record.image = "/home/ann/.local/share/vdflash/bin/VD4-NW.bin";
    record.imageModel = "Vandrel4 Network";
    record.imageVersion = "1.06";
    record.port = 3;
    record.portDevice = "/dev/ttyUSB0";
    record.baud = 57600;
    record.deviceAsked = true;
    record.device = {"Vandrel4 Network", "1.00", "1.06", "update successful", "VD4-000123", 2, 1};
    record.result = "update successful";
    // Formatting keeps two decimals: 41.243 is written as "Duration: 41.24 s".
    record.seconds = 41.243;
    return record;
}

// The Time line depends on the time zone of the machine the test runs on, so only its shape is
// matched; every line after it is compared byte for byte.
TEST(RunRecord, HoldsEachFieldOnALineOfItsOwnAndEndsWithAnEmptyLine)
{
    const std::string text = FormatRecord(AnUpdate());
    // The record's first line, up to its first newline, is taken to be the Time line.
    const std::string time = text.substr(0, text.find('\n'));
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(Time: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d)"))) << time;
    // exitStatus is left as AnUpdate has it and comes out as "exit status 0"; port 3 is written as
    // COM3 with the device in brackets; a count of 2 takes "frames" and a count of 1 takes
    // "answer".
    EXPECT_EQ(text.substr(time.size() + 1), "Run by: ann on bench-2, clRFU 1.2.0\n"
                                            "Image: /home/ann/.local/share/vdflash/bin/VD4-NW.bin, Vandrel4 Network firmware 1.06\n"
                                            "Port: COM3 (/dev/ttyUSB0) at 57600 bit/s\n"
                                            "Device: Vandrel4 Network, serial number VD4-000123, firmware 1.00 before, 1.06 after\n"
                                            "Result: exit status 0, update successful\n"
                                            "Retries: 2 frames sent again, 1 answer waited for again\n"
                                            "Duration: 41.24 s\n"
                                            "\n");
}

// Empty host and user are named as unknown rather than left blank, an empty serial drops its
// clause from the Device line, and the counts 1 and 0 turn the plurals the other way round from
// AnUpdate.
TEST(RunRecord, WhatTheSystemCannotTellIsSaidAndTheLongestRecordStaysUnderAKilobyte)
{
    RunRecord unnamed = AnUpdate();
    unnamed.host.clear();
    unnamed.user.clear();
    unnamed.device.serial.clear();
    unnamed.device.framesSentAgain = 1;
    unnamed.device.answersAwaitedAgain = 0;
    const std::string text = FormatRecord(unnamed);
    EXPECT_NE(text.find("\nRun by: an unknown user on an unnamed host, clRFU 1.2.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nDevice: Vandrel4 Network, firmware 1.00 before"), std::string::npos) << text;
    EXPECT_NE(text.find("\nRetries: 1 frame sent again, 0 answers waited for again\n"), std::string::npos) << text;

    // Every text value is 5000 bytes and every number at the end of its range, so only cutting
    // each line down keeps the whole record under kRunLogFormat.longestRecord.
    RunRecord longest = AnUpdate();
    const std::string longText(5000, 'x');
    for (std::string* value : {&longest.tool, &longest.host, &longest.user, &longest.image, &longest.imageModel,
                               &longest.portDevice, &longest.device.model, &longest.device.serial,
                               &longest.device.before, &longest.device.after, &longest.result})
        *value = longText;
    longest.device.framesSentAgain = longest.device.answersAwaitedAgain = 2147483647;
    longest.seconds = 1e300;
    longest.exitStatus = -2147483647;
    const std::string record = FormatRecord(longest);
    EXPECT_LT(record.size(), kRunLogFormat.longestRecord) << record;
    // Each line, label included, must stay within kLongestValue plus the ten bytes of "Duration:
    // ", so a line holding several values, such as Run by, is bounded as a whole; the record's
    // closing empty line counts as a line of length zero.
    for (std::size_t start = 0, end; (end = record.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, kLongestValue + std::string("Duration: ").size()) << record.substr(start, end - start);
}

// A run that ended before it reached a device: no image version, no port device, and the device
// never asked.
TEST(RunRecord, SaysHowFarTheRunGot)
{
    RunRecord unread = AnUpdate();
    // With no version read from the image, the Image line gives the path alone, without the model
    // and firmware clause.
    unread.imageVersion.clear();
    unread.portDevice.clear();
    // deviceAsked false is what makes the Device line say "not reached".
    unread.deviceAsked = false;
    unread.device = {};
    unread.exitStatus = 2;
    unread.result = "the firmware image VD4-NW.bin is truncated; nothing was written";
    const std::string text = FormatRecord(unread);
    EXPECT_NE(text.find("\nImage: /home/ann/.local/share/vdflash/bin/VD4-NW.bin\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPort: COM3 at 57600 bit/s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nDevice: not reached\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nResult: exit status 2, the firmware image VD4-NW.bin is truncated; nothing was written\n"),
              std::string::npos)
        << text;

    // deviceAsked stays true here while the device values are empty, which the record tells apart
    // from a run that never got that far by writing "unknown".
    RunRecord silent = AnUpdate();
    silent.device = {};
    EXPECT_NE(FormatRecord(silent).find("\nDevice: unknown\n"), std::string::npos);
}

TEST(RunRecord, ControlCharactersOfANameCannotForgeALineOrARecord)
{
    RunRecord record = AnUpdate();
    record.image = "/tmp/x\n\nTime: forged\r\x1B[2J.bin";
    const std::string text = FormatRecord(record);
    // The first record end found is the one at the very end, so the record holds no other.
    EXPECT_EQ(text.find(kRecordEnd), text.size() - kRecordEnd.size()) << text;
    EXPECT_NE(text.find("Image: /tmp/x??Time: forged??[2J.bin, "), std::string::npos) << text;
}

// One state of a log file before the next writer comes, with what reading it shows and what the
// file must hold once a record is appended.
struct LogCase {
    const char* name;
    std::string before; // the log as the last writer left it
    std::string whole;  // its whole records
    bool isLog = true;  // false: left alone
};

// Makes a failing case print as its name rather than as the bytes of its strings.
void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

// Three small records in the run log's own form: each starts with "Time: " and ends with an empty
// line; kFirst and kSecond are 21 bytes each, so kSecond.substr(0, 12) is "Time: 2\nResu" and
// kFirst.substr(0, 9) is "Time: 1\nR".
const std::string kFirst = "Time: 1\nResult: one\n\n";
const std::string kSecond = "Time: 2\nResult: two\n\n";
const std::string kNext = "Time: 3\nResult: three\n\n";

// Records of this test, short and many: a log of 64 KiB at most.
constexpr sys::RecordLogFormat kTestFormat {"run log", "Time: ", kRecordEnd, 1024, 64 * 1024};

// Puts the records read back together, so they can be compared with the expected whole records as
// one string.
std::string Joined(const std::vector<std::string>& records)
{
    std::string joined;
    for (const std::string& record : records)
        joined += record;
    return joined;
}

// Each case gets a fresh temporary folder, so no case sees the log of another.
class RecordLog : public ::testing::TestWithParam<LogCase> {
protected:
    TempDir dir;
};

TEST_P(RecordLog, TheNextWriterRemovesARecordCutShortAndLeavesAloneWhatIsNoLog)
{
    const std::string path = dir / "clRFU.log";
    // An empty before stands for no file at all, so the NoLogYet case starts with nothing at the
    // path.
    if (!GetParam().before.empty())
        dir.Write("clRFU.log", GetParam().before);
    sys::LogTail tail;
    // Reading comes first, before any writer has touched the file, to show what a reader makes of
    // the log as the last writer left it.
    const std::string problem = sys::ReadLastRecords(path, kRunLogFormat, 10, tail);
    // What is no run log is refused by reader and writer alike in the same words, and its bytes
    // stay as they were.
    if (!GetParam().isLog) {
        EXPECT_EQ(problem, path + " does not read as a run log; it is left as it is");
        EXPECT_EQ(sys::AppendRecord(path, kNext, kRunLogFormat), problem);
        EXPECT_EQ(ReadFile(path), GetParam().before);
        return;
    }
    EXPECT_EQ(problem, "");
    // A record cut short at the end is not shown to the reader, though it is still in the file.
    EXPECT_EQ(Joined(tail.records), GetParam().whole);

    // The writer cuts the short record away before it appends, so the file becomes the whole
    // records followed by kNext.
    ASSERT_EQ(sys::AppendRecord(path, kNext, kRunLogFormat), "");
    EXPECT_EQ(ReadFile(path), GetParam().whole + kNext);
    // Reading again after the append shows the new record after the old ones.
    EXPECT_EQ(sys::ReadLastRecords(path, kRunLogFormat, 10, tail), "");
    EXPECT_EQ(Joined(tail.records), GetParam().whole + kNext);
}

// A writer cuts away no more than a record's worth, and only what begins as a record.
INSTANTIATE_TEST_SUITE_P(
    Logs, RecordLog,
    ::testing::Values(LogCase{"NoLogYet", "", ""}, LogCase{"WholeRecords", kFirst + kSecond, kFirst + kSecond},
                      LogCase{"ACutRecordAfterWholeOnes", kFirst + kSecond.substr(0, 12), kFirst},
                      LogCase{"CutAtTheEndOfALine", kFirst + "Time: 2\n", kFirst},
                      LogCase{"CutInItsFirstWord", kFirst + "Ti", kFirst},
                      LogCase{"OnlyACutRecord", kFirst.substr(0, 9), ""},
                      LogCase{"AFileOfText", "My thesis\n\nChapter one\n", "", false},
                      LogCase{"RecordsAndThenText", kFirst + "My thesis\n", "", false},
                      LogCase{"MoreThanARecordAfterTheLastOne", kFirst + "Time: 2\n" + std::string(1100, 'x'), "", false},
                      LogCase{"ARecordLongerThanAnyRecord", kFirst + "Time: 2\n" + std::string(3000, 'x') + "\n\n", "",
                              false},
                      LogCase{"NoEndMarkInAKilobyte", "Time: " + std::string(1100, 'x'), "", false}),
    [](const auto& row) { return std::string(row.param.name); });

// Folders that do not exist yet are made for this user alone (0700) and the log itself is 0600.
TEST(RecordLogFile, IsMadeWithTheFoldersItLacksForThisUserAlone)
{
    TempDir dir;
    const std::string path = dir / "state/vdflash/clRFU.log";
    ASSERT_EQ(sys::AppendRecord(path, kFirst, kRunLogFormat), "");
    for (const auto& [made, mode] : {std::pair{dir / "state", 0700}, {dir / "state/vdflash", 0700}, {path, 0600}}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, static_cast<unsigned>(mode)) << made;
    }
    // taken is a plain file, so a log path that goes through it as a folder cannot be made, and
    // the append reports a problem instead of "".
    dir.Write("state/vdflash/taken", "");
    EXPECT_NE(sys::AppendRecord(dir / "state/vdflash/taken/clRFU.log", kFirst, kRunLogFormat), "");
}

// What a hostile user may leave where a run log goes: each time the record is not written,
// the reason says why, and the file that the name points to keeps every byte.
struct PlantedLog {
    // The case's name, printed by PrintTo below and used for the test's name.
    const char* name;
    // Builds what is planted at state/vdflash after state exists with mode 0755, given the path of
    // the file that must stay untouched.
    std::function<void(const TempDir& dir, const std::string& victim)> plant;
    const char* problem; // what the refusal says, after the log's or its folder's path
};

// Makes a failing case print as its name.
void PrintTo(const PlantedLog& c, std::ostream* out) { *out << c.name; }

// The owner that the planted files and folders are handed to, so they belong to a user other than
// the one running the test.
constexpr uid_t kAnotherUser = 65534;

class HostileLogs : public ::testing::TestWithParam<PlantedLog> {};

TEST_P(HostileLogs, AreLeftAloneAndTheRunSaysWhy)
{
    TempDir dir;
    // The file a planted link or second name points to; its contents are checked again after the
    // append.
    const std::string victim = dir.Write("home/thesis.txt", "Chapter one\n");
    ::chmod(victim.c_str(), 0600);
    // state is made by the test, so each plant starts from the same folder and makes state/vdflash
    // in its own way.
    ASSERT_EQ(::mkdir((dir / "state").c_str(), 0755), 0);
    GetParam().plant(dir, victim);
    const std::string problem = sys::AppendRecord(dir / "state/vdflash/clRFU.log", kFirst, kRunLogFormat);
    // Only the part of the refusal after the path is matched, as the problem field says.
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    // Neither writing through a link nor truncating may change the victim by a single byte.
    EXPECT_EQ(ReadFile(victim), "Chapter one\n");
}

INSTANTIATE_TEST_SUITE_P(
    Planted, HostileLogs,
    ::testing::Values(
        PlantedLog{"TheLogIsALinkToAnotherFile",
                   [](const TempDir& dir, const std::string& victim) {
                       ::mkdir((dir / "state/vdflash").c_str(), 0700);
                       ::symlink(victim.c_str(), (dir / "state/vdflash/clRFU.log").c_str());
                   },
                   "clRFU.log is a symbolic link"},
        PlantedLog{"TheLogIsASecondNameOfAnotherFile",
                   [](const TempDir& dir, const std::string& victim) {
                       ::mkdir((dir / "state/vdflash").c_str(), 0700);
                       ::link(victim.c_str(), (dir / "state/vdflash/clRFU.log").c_str());
                   },
                   "clRFU.log has a second name (a hard link)"},
        PlantedLog{"TheLogIsAnotherUsersFile",
                   [](const TempDir& dir, const std::string&) {
                       // The log is first made as an empty regular file by this user and only then
                       // handed to another.
                       const std::string log = dir.Write("state/vdflash/clRFU.log", "");
                       ::chown(log.c_str(), kAnotherUser, kAnotherUser);
                   },
                   "clRFU.log belongs to another user"},
        PlantedLog{"TheFolderIsALink",
                   [](const TempDir& dir, const std::string& victim) {
                       ::symlink(std::filesystem::path(victim).parent_path().c_str(), (dir / "state/vdflash").c_str());
                   },
                   "state/vdflash is a symbolic link"},
        // As a co-user leaves it in a shared folder, or a user for root run with that user's HOME.
        PlantedLog{"TheFolderIsAnotherUsersWithALinkInIt",
                   [](const TempDir& dir, const std::string& victim) {
                       ::mkdir((dir / "state/vdflash").c_str(), 0755);
                       ::symlink(victim.c_str(), (dir / "state/vdflash/clRFU.log").c_str());
                       ::lchown((dir / "state/vdflash/clRFU.log").c_str(), kAnotherUser, kAnotherUser);
                       ::chown((dir / "state/vdflash").c_str(), kAnotherUser, kAnotherUser);
                   },
                   "state/vdflash belongs to another user"},
        PlantedLog{"OthersCanWriteToTheFolder",
                   [](const TempDir& dir, const std::string&) {
                       ::mkdir((dir / "state/vdflash").c_str(), 0700);
                       ::chmod((dir / "state/vdflash").c_str(), 0777);
                   },
                   "other users can write to its folder"}),
    [](const auto& row) { return std::string(row.param.name); });

// Another holder keeps an exclusive flock on the log; an open file read-only is enough to hold it.
TEST(RecordLogFile, AWriterHeldUpByAnotherGivesUpAfterAFewSeconds)
{
    TempDir dir;
    const std::string path = dir.Write("clRFU.log", kFirst);
    const sys::UniqueFd holder(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0);
    const FakeWaitClock clock;
    // The writer waits for the lock for its patience and then gives up with a message that names
    // the file and the five seconds.
    EXPECT_EQ(sys::AppendRecord(path, kNext, kRunLogFormat, clock),
              "another program has held the lock of " + path + " for 5 s");
    // The waits go through the given clock, which must have waited at least kLockPatience before
    // the writer gives up.
    EXPECT_GE(clock.Waited(), sys::kLockPatience);
    // Without the lock the writer appends nothing.
    EXPECT_EQ(ReadFile(path), kFirst);
}

// Each record is 510 bytes ("Time: 0\n", 500 x, and an empty line), so 400 of them make about 204
// KB against the 64 KiB of kTestFormat, and the oldest must be dropped several times over.
TEST(RecordLogFile, StaysBoundedByDroppingTheOldestRecords)
{
    TempDir dir;
    const std::string path = dir / "clRFU.log";
    const auto record = [](int number) { return "Time: " + std::to_string(number) + "\n" + std::string(500, 'x') + "\n\n"; };
    constexpr int kRecords = 400; // about three times the largest log
    for (int number = 0; number < kRecords; ++number)
        ASSERT_EQ(sys::AppendRecord(path, record(number), kTestFormat), "") << number;
    const std::string log = ReadFile(path);
    EXPECT_LE(log.size(), kTestFormat.largestLog);
    // Dropping old records leaves at least about half of the largest log, less one record, rather
    // than emptying it.
    EXPECT_GE(log.size(), kTestFormat.largestLog / 2 - record(0).size());
    // The file still starts at the beginning of a record after old ones are cut away.
    EXPECT_EQ(log.rfind("Time: ", 0), 0u);
    EXPECT_EQ(log.substr(log.size() - record(kRecords - 1).size()), record(kRecords - 1));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The file written in place of the old one keeps mode 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file is left";
}

// Writers as forked children of this program, which runs no other thread: each appends
// its records, some larger than a page, as fast as it can, all of them started at once.
TEST(RecordLogFile, WritersAtOnceEachAppendWholeRecords)
{
    TempDir dir;
    const std::string path = dir / "clRFU.log";
    // Records of up to 10 KiB and a log of up to 64 MiB: 900 records of at most 9 KB padding each
    // stay far below it, so no record is dropped and every one must be found.
    constexpr sys::RecordLogFormat kWriterFormat {"log", "Writer: ", kRecordEnd, 10 * 1024, 64 * 1024 * 1024};
    // Padding is 0 to 6 times 1500 bytes of a letter of the writer's own, so a record torn by
    // another writer would not match what that writer wrote.
    const auto record = [](int writer, int number) {
        return "Writer: " + std::to_string(writer) + "\nNumber: " + std::to_string(number) + "\nPadding: " +
               std::string(static_cast<std::size_t>(number % 7) * 1500, static_cast<char>('a' + writer)) + "\n\n";
    };
    constexpr int kWriters = 3, kRecords = 300;
    // The pipe is the start signal: no child reads end of file until every copy of its write end
    // is closed.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char go = 0;
            // read returns 0 only once the parent has closed its write end after forking every
            // writer, so all of them start together.
            bool appended = ::read(start[0], &go, 1) == 0; // the start: the write end closes
            for (int number = 0; number < kRecords && appended; ++number)
                appended = sys::AppendRecord(path, record(writer, number), kWriterFormat).empty();
            ::_exit(appended ? 0 : 1);
        }
        writers.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every record whole, and each writer's in its own order.
    sys::LogTail tail;
    ASSERT_EQ(sys::ReadLastRecords(path, kWriterFormat, std::string::npos, tail), "");
    int next[kWriters] = {};
    for (const std::string& written : tail.records) {
        // The byte after the eight of "Writer: " is the writer's digit, which is a single digit
        // since there are fewer than ten writers.
        const int writer = written[8] - '0';
        ASSERT_TRUE(writer >= 0 && writer < kWriters) << written;
        // Each record must equal the next one its writer wrote, so records are neither torn, mixed
        // nor out of that writer's order.
        ASSERT_EQ(written, record(writer, next[writer]));
        ++next[writer];
    }
    // The count covers every record in the file: 3 writers times 300 records.
    EXPECT_EQ(tail.total, static_cast<std::uint64_t>(kWriters * kRecords));
}

// 9000 records of about 11 bytes each come to roughly 100 KB, so reading from the end must cross
// pieces of 64 KiB.
TEST(RunLog, ShowsTheLastRecordsReadFromTheEndAndCountsThemAll)
{
    TempDir dir;
    std::string records;
    constexpr int kRecords = 9000; // some pieces of 64 KiB
    for (int run = 1; run <= kRecords; ++run)
        records += "Time: " + std::to_string(run) + "\n\n";
    // The cut record at the end is neither shown nor counted.
    const std::string path = dir.Write("clRFU.log", records + "Time: cut");
    sys::LogTail tail;
    // Counts of none, a few, fewer than all, and more than there are: with 2 the records are
    // "Time: 8999" and "Time: 9000"; with 20000 all 9000 come back.
    for (const std::size_t count : {std::size_t {0}, std::size_t {2}, std::size_t {4000}, std::size_t {20000}}) {
        ASSERT_EQ(sys::ReadLastRecords(path, kTestFormat, count, tail), "");
        EXPECT_EQ(tail.total, static_cast<std::uint64_t>(kRecords));
        ASSERT_EQ(tail.records.size(), std::min<std::size_t>(count, kRecords));
        if (count > 0) {
            EXPECT_EQ(tail.records.back(), "Time: 9000\n\n");
            EXPECT_EQ(tail.records.front(), "Time: " + std::to_string(kRecords - tail.records.size() + 1) + "\n\n");
        }
    }
    // A log that does not exist yet is no problem and holds no records.
    EXPECT_EQ(sys::ReadLastRecords(dir / "none.log", kTestFormat, 10, tail), "");
    EXPECT_EQ(tail.total, 0u);
}

} // namespace
