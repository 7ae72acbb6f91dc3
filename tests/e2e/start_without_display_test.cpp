// The built VDFlash started where it cannot show a window.

#include "system/child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One way to start without a display: env arguments applied after the display variables are unset,
// and the reason expected after the fixed stderr message.
struct NoDisplayCase {
    const char* name;
    const char* environment; // for env(1)
    const char* said;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class StartWithoutADisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(StartWithoutADisplay, SaysSoInOneLineAndFails)
{
    TempDir dir;
    int error = 0;
    // The shell unsets every variable that could name a display and adds the case's own. It sends
    // each output stream to its own file, so the test can check for exactly one line on stderr and
    // nothing on stdout.
    sys::ChildProcess vdflash = sys::ChildProcess::Start(
        "/bin/sh",
        {"-c", std::string("exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + GetParam().environment + " '" +
                   VDFLASH_PROGRAM_DIR "/VDFlash' >'" + (dir / "out") + "' 2>'" + (dir / "err") + "'"},
        error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(vdflash.Wait(), 1);
    EXPECT_EQ(ReadFile(dir / "err"), std::string("VDFlash: cannot show its window: ") + GetParam().said + "\n");
    EXPECT_EQ(ReadFile(dir / "out"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithoutADisplay,
    ::testing::Values(NoDisplayCase{"NoneSet", "", "no display is set (DISPLAY)"},
                      NoDisplayCase{"Unreachable", "DISPLAY=:7999", "the display :7999 cannot be reached"}));

} // namespace
