/*
 * Gathers the output of several device threads into one view. Each Row owns two ForwardingStreams
 * whose callbacks pass text to TakeOut and TakeErrors under one mutex. TakeOut splits text at "\r"
 * and "\n" to track the row's current line. In Redrawn style any change draws the whole block
 * again in place. In Lines style whole lines are printed, and progress lines no more often than
 * kProgressLineInterval. Error lines are written above the block after erasing it, and the block
 * is then drawn again. Close flushes the streams, prints what is still unfinished and leaves the
 * final block.
 */
#include "progress_board.h"

#include <algorithm>

namespace flash {

namespace {

// The block is drawn without the terminal's line wrap, so that a line too long for the
// window is cut off at its edge and each device keeps one row.
constexpr std::string_view kNoWrap = "\x1b[?7l";
constexpr std::string_view kWrap = "\x1b[?7h";
constexpr std::string_view kClearLine = "\r\x1b[2K";

} // namespace

ProgressBoard::ProgressBoard(std::ostream& out, std::ostream& errors, BoardStyle style, const Clock& clock,
                             const std::vector<int>& ports)
    : m_out(out), m_errors(errors), m_style(style), m_clock(clock)
{
    std::size_t widest = 0;
    for (const int port : ports)
        widest = std::max(widest, std::to_string(port).size());
    for (const int port : ports) {
        auto row = std::make_unique<Row>();
        const std::string number = std::to_string(port);
        // Pads every number to the widest one plus a space. With ports 3 and 12 the headings are
        // "COM3:  " and "COM12: ", so all the lines start in one column.
        row->heading = "COM" + number + ":" + std::string(widest - number.size() + 1, ' ');
        Row& taken = *row;
        // The callbacks keep the Row's address. It stays valid because each Row is held by a
        // unique_ptr, even when the vector reallocates.
        row->out = std::make_unique<ForwardingStream>([this, &taken](std::string_view text) { TakeOut(taken, text); });
        row->errors =
            std::make_unique<ForwardingStream>([this, &taken](std::string_view text) { TakeErrors(taken, text); });
        m_rows.push_back(std::move(row));
    }
}

ProgressBoard::~ProgressBoard() { Close(); }

void ProgressBoard::Close()
{
    // The streams are flushed before the lock is taken, because their callbacks take the same
    // lock. A second Close still flushes but then returns at m_closed.
    for (const auto& row : m_rows) {
        row->out->flush();
        row->errors->flush();
    }
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_closed = true;
    for (const auto& row : m_rows) {
        // Error text with no final newline is printed as a line of its own, so it is not lost at
        // the end.
        if (!row->errorPartial.empty()) {
            Erase();
            m_errors << row->heading << row->errorPartial << "\n";
            m_errors.flush();
        }
        // What a device left unfinished, such as a progress line not shown yet.
        if (m_style == BoardStyle::Lines && !row->partial.empty() && !row->printedPartial)
            Print(*row, row->partial);
    }
    if (m_style == BoardStyle::Redrawn)
        Draw();
    m_out.flush();
}

void ProgressBoard::TakeOut(Row& row, std::string_view text)
{
    const std::lock_guard lock(m_mutex);
    bool changed = false;
    for (const char c : text) {
        // A carriage return starts the line over and marks it as progress. In Lines style such a
        // line is printed only once per interval.
        if (c == '\r') {
            row.partial.clear();
            row.progressing = true;
            row.printedPartial = false;
        } else if (c == '\n') {
            // A bare newline on an empty line changes nothing, so a blank line never replaces what
            // the row shows.
            if (!row.partial.empty()) {
                row.shown = row.partial;
                if (m_style == BoardStyle::Lines)
                    Print(row, row.partial);
                changed = true;
            }
            row.partial.clear();
            row.progressing = false;
            row.printedPartial = false;
        } else {
            row.partial += c;
        }
    }
    // Only text that differs from what is shown counts as a change, so repeated identical progress
    // text does not cause a redraw.
    if (!row.partial.empty() && row.partial != row.shown) {
        row.shown = row.partial;
        changed = true;
        if (m_style == BoardStyle::Lines && row.progressing &&
            m_clock.Now() - row.lastPrinted >= kProgressLineInterval) {
            Print(row, row.partial);
            row.printedPartial = true;
            row.lastPrinted = m_clock.Now();
        }
    }
    if (changed && m_style == BoardStyle::Redrawn && !m_closed)
        Draw();
}

void ProgressBoard::TakeErrors(Row& row, std::string_view text)
{
    const std::lock_guard lock(m_mutex);
    row.errorPartial += text;
    // Each complete line is cut off the front of the buffer. A tail with no newline waits for more
    // text or for Close.
    for (std::size_t end; (end = row.errorPartial.find('\n')) != std::string::npos;) {
        const std::string line = row.errorPartial.substr(0, end);
        row.errorPartial.erase(0, end + 1);
        // Above the block, which is drawn again below it, and on the device's line,
        // where it stays as the device's last word.
        row.shown = line;
        Erase();
        m_errors << row.heading << line << "\n";
        m_errors.flush();
        if (m_style == BoardStyle::Redrawn && !m_closed)
            Draw();
    }
}

void ProgressBoard::Print(const Row& row, const std::string& line)
{
    // Without its trailing blanks, which only wipe out a longer line before it.
    const std::size_t end = line.find_last_not_of(' ');
    m_out << row.heading << line.substr(0, end == std::string::npos ? 0 : end + 1) << "\n";
    m_out.flush();
}

void ProgressBoard::Erase()
{
    if (m_style != BoardStyle::Redrawn || !m_drawn)
        return;
    // Moves the cursor to the start of the block's first row and clears everything below it, so
    // whatever is written next takes the block's place.
    m_out << "\x1b[" << m_rows.size() << "F\x1b[J";
    m_out.flush();
    m_drawn = false;
}

void ProgressBoard::Draw()
{
    std::string block;
    // On a redraw the cursor first goes back up over the rows already drawn. This relies on each
    // row taking exactly one terminal line, which is why wrapping is turned off around the block.
    if (m_drawn)
        block += "\x1b[" + std::to_string(m_rows.size()) + "F";
    block += kNoWrap;
    for (const auto& row : m_rows)
        block += std::string(kClearLine) + row->heading + row->shown + "\n";
    block += kWrap;
    m_out << block;
    m_out.flush();
    m_drawn = true;
}

} // namespace flash
