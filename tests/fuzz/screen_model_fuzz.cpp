// The console window's screen, fed any output in pieces of any size: its rows stay within
// its width and its scroll-back, and a copy that follows only its updates, as the window's
// view does, always holds the same rows.
// Input: columns, scroll-back rows and piece size from the first three bytes, then the
// output; a piece that starts with a form feed clears the screen first, as cls does.

#include "../console/screen_mirror.h"
#include "terminal_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// A row holds UTF-8: a character is every byte that does not go on one before it.
std::size_t Characters(std::string_view row)
{
    return static_cast<std::size_t>(
        std::count_if(row.begin(), row.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t columns = 1 + data[0] % 100, maxRows = 1 + data[1] % 20, piece = 1 + data[2] % 64;
    const std::string_view output(reinterpret_cast<const char*>(data) + 3, size - 3);
    TerminalScreen screen(columns, maxRows);
    ScreenMirror mirror;
    for (std::size_t at = 0; at < output.size(); at += piece) {
        const std::string_view bytes = output.substr(at, piece);
        if (bytes.front() == '\f')
            screen.Clear();
        screen.Feed(bytes);
        if (screen.RowCount() < 1 || screen.RowCount() > maxRows)
            std::abort();
        for (std::size_t row = 0; row < screen.RowCount(); ++row)
            if (Characters(screen.Row(row)) > columns)
                std::abort();
        if (!mirror.Follow(screen) || mirror.Rows() != screen.Lines())
            std::abort();
    }
    return 0;
}
