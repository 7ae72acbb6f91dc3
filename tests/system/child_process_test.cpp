/*
 * Checks that a child started with overrides sees their values in place of the parent's, inherits
 * every other variable, and leaves the parent's environment untouched.
 */
#include "system/child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ChildProcess, GetsTheOverridesInPlaceOfItsParentsVariablesAndInheritsTheRest)
{
    TempDir dir;
    const std::string out = dir / "env.txt";
    ASSERT_NE(std::getenv("PATH"), nullptr);
    int error = 0;
    // The grep count shows that PATH appears once in the child's environment, replaced rather than
    // added twice.
    sys::ChildProcess child = sys::ChildProcess::Start(
        "/bin/sh", {"-c", "printf '%s|%s|%s|%s' \"$HOME_OVERRIDE_PROBE\" \"$PATH\" \"$(env | grep -c '^PATH=')\" \"$HOME\" > '" +
                                   out + "'"},
        error, {{"HOME_OVERRIDE_PROBE", "given"}, {"PATH", "/bin:/usr/bin"}});
    ASSERT_EQ(error, 0);
    EXPECT_EQ(child.Wait(), 0);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(ReadFile(out), std::string("given|/bin:/usr/bin|1|") + (home ? home : "")); // replaced once, the rest inherited
    EXPECT_EQ(std::getenv("HOME_OVERRIDE_PROBE"), nullptr); // this process is left as it was
}

} // namespace
