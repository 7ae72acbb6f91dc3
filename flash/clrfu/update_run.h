#pragma once
// One update as the update script starts it: the image and both loaders read, the port
// claimed, the device updated. What the run says goes to out (its course) and errors
// (why it failed); what the run log keeps of it goes into record.

#include "clock.h"
#include "options.h"
#include "run_events.h"
#include "run_log.h"

#include <ostream>

// The exit status (flash::ExitCode).
// events: the device found and the progress, for a program to read.
int RunUpdate(const FlashOptions& options, const flash::Clock& clock, std::ostream& out, std::ostream& errors,
              flash::RunEvents& events, flash::RunRecord& record);
