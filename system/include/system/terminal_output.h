#pragma once
// Whether what a program prints goes to a terminal where lines can be drawn again with
// cursor movement, or to a file or a pipe that keeps every line.

namespace sys {

enum class StandardStream { Output, Error };

// True for a terminal that takes cursor movement (on Windows, a console that takes
// virtual terminal sequences, turned on here); false for a file, a pipe or a dumb terminal.
bool DrawsOnTerminal(StandardStream stream);

} // namespace sys
