#pragma once
// One update as the update script starts it: the image and both loaders read, the port
// claimed, the device updated. What the run says goes to out (its course) and errors
// (why it failed); what the run log keeps of it goes into record.

#include "clock.h"
#include "options.h"
#include "run_events.h"
#include "run_log.h"

#include "flasher.h"
#include "port_claim.h"

#include <functional>
#include <ostream>

// The exit status (flash::ExitCode).
// events: the device found and the progress, for a program to read.
int RunUpdate(const FlashOptions& options, const flash::Clock& clock, std::ostream& out, std::ostream& errors,
              flash::RunEvents& events, flash::RunRecord& record);

// The image and both loaders read and found authentic, once for every device of the run:
// kSuccess, or why not (told to errors and kept in record). out names the image.
int PrepareUpdate(const FlashOptions& options, flash::FlashJob& job, std::ostream& out, std::ostream& errors,
                  flash::RunRecord& record);

// One device: the prepared job written into it through its port, claimed at its rate
// (flash::ClaimPort), or the reason the port cannot be used told.
int UpdateDevice(PortRate port, const flash::PortClaim& claim, flash::FlashJob job, const flash::Clock& clock,
                 const std::function<bool()>& stopRequested, std::ostream& out, std::ostream& errors,
                 flash::RunEvents& events, flash::RunRecord& record);
