// The run log as a file: each record on lines of its own, appended whole, and a record
// that a killed writer left cut short removed by the next writer and unseen by readers.

#include "run_log.h"
#include "system/record_log.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace flash;

RunRecord AnUpdate()
{
    RunRecord record;
    record.started = 1700000000;
    record.image = "/home/ann/.local/share/vdflash/bin/VD4-NW.bin";
    record.imageModel = "Vandrel4 Network";
    record.imageVersion = "1.06";
    record.port = 3;
    record.portDevice = "/dev/ttyUSB0";
    record.baud = 57600;
    record.deviceAsked = true;
    record.device = {"Vandrel4 Network", "1.00", "1.06", "update successful"};
    record.result = "update successful";
    record.seconds = 41.243;
    return record;
}

TEST(RunRecord, HoldsEachFieldOnALineOfItsOwnAndEndsWithAnEmptyLine)
{
    const std::string text = FormatRecord(AnUpdate());
    const std::string time = text.substr(0, text.find('\n'));
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(Time: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d)"))) << time;
    EXPECT_EQ(text.substr(time.size() + 1), "Image: /home/ann/.local/share/vdflash/bin/VD4-NW.bin, Vandrel4 Network firmware 1.06\n"
                                            "Port: COM3 (/dev/ttyUSB0) at 57600 bit/s\n"
                                            "Device: Vandrel4 Network, firmware 1.00 before, 1.06 after\n"
                                            "Result: exit status 0, update successful\n"
                                            "Duration: 41.24 s\n"
                                            "\n");
}

TEST(RunRecord, SaysHowFarTheRunGot)
{
    RunRecord unread = AnUpdate();
    unread.imageVersion.clear();
    unread.portDevice.clear();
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

    RunRecord silent = AnUpdate();
    silent.device = {};
    EXPECT_NE(FormatRecord(silent).find("\nDevice: unknown\n"), std::string::npos);
}

TEST(RunRecord, ControlCharactersOfANameCannotForgeALineOrARecord)
{
    RunRecord record = AnUpdate();
    record.image = "/tmp/x\n\nTime: forged\r\x1B[2J.bin";
    const std::string text = FormatRecord(record);
    EXPECT_EQ(text.find(kRecordEnd), text.size() - kRecordEnd.size()) << text;
    EXPECT_NE(text.find("Image: /tmp/x??Time: forged??[2J.bin, "), std::string::npos) << text;
}

struct LogCase {
    const char* name;
    std::string before; // the log as the last writer left it
    std::string whole;  // its whole records
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

const std::string kFirst = "Time: 1\nResult: one\n\n";
const std::string kSecond = "Time: 2\nResult: two\n\n";
const std::string kNext = "Time: 3\nResult: three\n\n";

class RecordLog : public ::testing::TestWithParam<LogCase> {
protected:
    TempDir dir;
};

TEST_P(RecordLog, TheNextWriterRemovesARecordCutShortAndReadersNeverSeeOne)
{
    const std::string path = dir / "clRFU.log";
    if (!GetParam().before.empty())
        dir.Write("clRFU.log", GetParam().before);
    std::string read;
    EXPECT_EQ(sys::ReadRecords(path, read, kRecordEnd), 0);
    EXPECT_EQ(read, GetParam().whole);

    ASSERT_EQ(sys::AppendRecord(path, kNext, kRecordEnd), 0);
    EXPECT_EQ(ReadFile(path), GetParam().whole + kNext);
    EXPECT_EQ(sys::ReadRecords(path, read, kRecordEnd), 0);
    EXPECT_EQ(read, GetParam().whole + kNext);
}

// The writer looks for the last end mark from the log's end, 64 KiB at a time.
INSTANTIATE_TEST_SUITE_P(
    Logs, RecordLog,
    ::testing::Values(LogCase{"NoLogYet", "", ""}, LogCase{"WholeRecords", kFirst + kSecond, kFirst + kSecond},
                      LogCase{"ACutRecordAfterWholeOnes", kFirst + kSecond.substr(0, 12), kFirst},
                      LogCase{"CutAtTheEndOfALine", kFirst + "Time: 2\n", kFirst},
                      LogCase{"OnlyACutRecord", kFirst.substr(0, 9), ""},
                      LogCase{"AnEndMarkAcrossTheBorderOfTwoPieces", kFirst + std::string(65535, 'x'), kFirst},
                      LogCase{"ACutRecordLongerThanTwoPieces", kFirst + kSecond + std::string(200000, 'x'), kFirst + kSecond}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RecordLogFile, IsMadeWithTheFoldersItLacksForThisUserAlone)
{
    TempDir dir;
    const std::string path = dir / "state/vdflash/clRFU.log";
    ASSERT_EQ(sys::AppendRecord(path, kFirst, kRecordEnd), 0);
    for (const auto& [made, mode] : {std::pair{dir / "state", 0700}, {dir / "state/vdflash", 0700}, {path, 0600}}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, static_cast<unsigned>(mode)) << made;
    }
    dir.Write("state/vdflash/taken", "");
    EXPECT_NE(sys::AppendRecord(dir / "state/vdflash/taken/clRFU.log", kFirst, kRecordEnd), 0);
}

// Writers as forked children of this program, which runs no other thread: each appends
// its records, some larger than a page, as fast as it can, all of them started at once.
TEST(RecordLogFile, WritersAtOnceEachAppendWholeRecords)
{
    TempDir dir;
    const std::string path = dir / "clRFU.log";
    const auto record = [](int writer, int number) {
        return "Writer: " + std::to_string(writer) + "\nNumber: " + std::to_string(number) + "\nPadding: " +
               std::string(static_cast<std::size_t>(number % 7) * 1500, static_cast<char>('a' + writer)) + "\n\n";
    };
    constexpr int kWriters = 3, kRecords = 300;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char go = 0;
            bool appended = ::read(start[0], &go, 1) == 0; // the start: the write end closes
            for (int number = 0; number < kRecords && appended; ++number)
                appended = sys::AppendRecord(path, record(writer, number), kRecordEnd) == 0;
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
    std::size_t total = 0;
    int next[kWriters] = {};
    for (const std::string& written : LastRecords(ReadFile(path), std::string::npos, total)) {
        const int writer = written[8] - '0';
        ASSERT_TRUE(writer >= 0 && writer < kWriters) << written;
        ASSERT_EQ(written, record(writer, next[writer]));
        ++next[writer];
    }
    EXPECT_EQ(total, static_cast<std::size_t>(kWriters * kRecords));
}

TEST(RunLog, ShowsTheLastRecordsAndCountsThemAll)
{
    std::string records;
    for (int run = 1; run <= 5; ++run)
        records += "Time: " + std::to_string(run) + "\n\n";
    std::size_t total = 0;
    EXPECT_EQ(LastRecords(records, 2, total), (std::vector<std::string>{"Time: 4\n\n", "Time: 5\n\n"}));
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(LastRecords(records, 10, total).size(), 5u);
    EXPECT_TRUE(LastRecords("", 10, total).empty());
    EXPECT_EQ(total, 0u);
}

} // namespace
