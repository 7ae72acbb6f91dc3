#pragma once
// What people see of several devices updated at once: one line for each device, headed by
// its COM number. On a terminal the lines stand as a block that is drawn again as the
// devices go on; elsewhere (a log file, a pipe) each device's lines are printed whole,
// its progress at most once a second. Messages of why a device failed go to errors,
// headed the same way.

#include "clock.h"
#include "forwarding_stream.h"

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace flash {

enum class BoardStyle {
    Redrawn, // a terminal that takes cursor movement
    Lines,   // anything else
};

// A progress line shown again, when it goes to a file, no sooner than this.
inline constexpr std::chrono::seconds kProgressLineInterval{1};

class ProgressBoard {
public:
    ProgressBoard(std::ostream& out, std::ostream& errors, BoardStyle style, const Clock& clock,
                  const std::vector<int>& ports);
    ~ProgressBoard();
    ProgressBoard(const ProgressBoard&) = delete;
    ProgressBoard& operator=(const ProgressBoard&) = delete;

    // What the device's run says, "\r" starting a line again; each used by one thread.
    std::ostream& Out(std::size_t device) { return *m_rows[device]->out; }
    std::ostream& Errors(std::size_t device) { return *m_rows[device]->errors; }
    // Leaves the block as it last stood, with what is still unsaid said, the cursor below it.
    void Close();

private:
    struct Row {
        std::string heading; // "COM3: ", padded to the longest
        std::string shown;   // what the line stands at
        std::string partial; // the line being written
        bool progressing = false; // partial began after a "\r"
        bool printedPartial = false;
        Clock::Time lastPrinted {}; // its last progress line printed
        std::string errorPartial;
        std::unique_ptr<ForwardingStream> out;
        std::unique_ptr<ForwardingStream> errors;
    };

    void TakeOut(Row& row, std::string_view text);
    void TakeErrors(Row& row, std::string_view text);
    void Print(const Row& row, const std::string& line);
    void Draw();
    void Erase();

    std::ostream& m_out;
    std::ostream& m_errors;
    const BoardStyle m_style;
    const Clock& m_clock;
    std::mutex m_mutex; // before the rows, whose streams hand on what is left as they go
    std::vector<std::unique_ptr<Row>> m_rows;
    bool m_drawn = false;
    bool m_closed = false;
};

} // namespace flash
