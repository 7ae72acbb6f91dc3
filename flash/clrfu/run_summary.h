#pragma once
// How a run of several devices ended: a table with a row for each device, and the run's
// exit status, the worst of theirs.

#include "run_log.h"

#include <string>
#include <vector>

namespace flash {

// Port, serial, model, before, after, result and seconds, aligned in columns; "-" for
// what a device did not tell.
std::string SummaryTable(const std::vector<RunRecord>& devices);

// The highest exit status of the devices: 0 only when every one was updated.
int WorstExitStatus(const std::vector<RunRecord>& devices);

} // namespace flash
