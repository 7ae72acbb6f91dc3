/*
 * Lays out a plain-text table of per-device RunRecords. RowOf turns each record into seven
 * strings. SummaryTable measures every column over the header and all the rows, pads each cell to
 * its column's widest plus two spaces, and right-aligns the last column. WorstExitStatus takes the
 * highest exit status, and gives 0 for an empty list.
 */
#include "run_summary.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace flash {

namespace {

constexpr std::size_t kColumns = 7;
using Row = std::array<std::string, kColumns>;

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

Row RowOf(const RunRecord& record)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", record.seconds);
    // The device columns are filled only when the device was looked for and its model is known.
    // Otherwise all four show "-", even if some of those fields hold text.
    const bool known = record.deviceAsked && !record.device.model.empty();
    return {"COM" + std::to_string(record.port),
            known ? OrDash(record.device.serial) : "-",
            known ? record.device.model : "-",
            known ? OrDash(record.device.before) : "-",
            known ? OrDash(record.device.after) : "-",
            "exit status " + std::to_string(record.exitStatus) + ", " + record.result,
            seconds};
}

} // namespace

std::string SummaryTable(const std::vector<RunRecord>& devices)
{
    std::vector<Row> rows{{"Port", "Serial", "Model", "Before", "After", "Result", "Seconds"}};
    for (const RunRecord& record : devices)
        rows.push_back(RowOf(record));
    std::array<std::size_t, kColumns> widths {};
    for (const Row& row : rows)
        for (std::size_t column = 0; column < kColumns; ++column)
            widths[column] = std::max(widths[column], row[column].size());
    std::string table;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column + 1 < kColumns; ++column)
            line += row[column] + std::string(widths[column] - row[column].size() + 2, ' ');
        // The seconds to the right, as figures are.
        line += std::string(widths[kColumns - 1] - row[kColumns - 1].size(), ' ') + row[kColumns - 1];
        table += line + "\n";
    }
    return table;
}

int WorstExitStatus(const std::vector<RunRecord>& devices)
{
    int worst = 0;
    for (const RunRecord& record : devices)
        worst = std::max(worst, record.exitStatus);
    return worst;
}

} // namespace flash
