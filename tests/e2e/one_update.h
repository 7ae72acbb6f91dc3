#pragma once
// One update driven from the keyboard, as a user would, in a VDFlash on a virtual X server.

#include "desktop_session.h"

#include <gtest/gtest.h>

// Updates Vandrel4 Network on COM3 at 57,600 bit/s in the started VDFlash, answers the
// console window and the notice, and closes VDFlash at the end; a failure names the window
// that did not come.
::testing::AssertionResult DriveOneUpdate(const VirtualDisplay& display, sys::ChildProcess& vdflash);
