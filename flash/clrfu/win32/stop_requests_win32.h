#pragma once
// What the serial line needs to know of the user's stop requests on Windows.

namespace flash {

// A stop was asked for (Ctrl+C, Ctrl+Break, the console window closed).
bool StopRequested();

} // namespace flash
