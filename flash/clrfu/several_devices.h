#pragma once
// Several devices in one run (-s PORT:BAUD more than once, or -s all:BAUD): the image and
// loaders checked once, then each device updated on its own thread, through its own
// claimed line and its own flasher, all stopping at the one stop request. Each device's
// record goes to the run log as it ends, and a table of them all ends the run.

#include "clock.h"
#include "options.h"
#include "progress_board.h"
#include "run_log.h"

#include <ostream>
#include <string>

namespace flash {

struct SeveralDevicesOutput {
    std::ostream& people; // the devices' lines and the table
    std::ostream& errors; // why a device, or the run, failed
    BoardStyle style;
    std::ostream* json = nullptr; // the JSON lines, with --json
    std::string logPath;          // the run log (RunLogPath())
};

// The run's exit status: the highest of the devices' (0 only when every one was
// updated), or that of what ended it before any device was asked. base holds the run's
// time, tool, host and user.
int UpdateSeveralDevices(const FlashOptions& options, const RunRecord& base, const Clock& clock,
                         const SeveralDevicesOutput& output);

} // namespace flash
