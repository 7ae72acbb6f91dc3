#pragma once
// The command line of clRFU, as the update script passes it:
//   clRFU IMAGE -v -s PORT:BAUD -cl LOADER -pb LOADER [--trust PUBKEYFILE]... [--json]
// with the options in any order; -s again for each further device, or -s all:BAUD for
// every port where a Vandrel answers; or one of
//   clRFU --log [COUNT]    clRFU --scan [-s BAUD] [--json]    clRFU --help    clRFU --version

#include <optional>
#include <string>
#include <vector>

// One device's port, and the rate it is updated at.
struct PortRate {
    int port = 0;
    int baud = 0;
};

struct FlashOptions {
    std::string image;
    std::string coldLoader;
    std::string pilotLoader;
    int port = 0; // the first -s, or 0 (--scan, -s all)
    int baud = 0;
    std::vector<PortRate> ports; // every -s PORT:BAUD, in the order given
    bool allPorts = false;       // -s all:BAUD: every port where a Vandrel answers, at baud
    bool verify = false;
    bool compress = true;
    bool json = false; // JSON lines on standard output, what people read on standard error
    bool help = false;
    bool version = false;
    bool showLog = false;
    bool scan = false; // list the COM numbers with a Vandrel behind them
    int logCount = 10; // records that --log shows
    std::vector<std::string> trustFiles; // public keys trusted beside the maker's
    std::string makerKeys;               // the maker's keys: maker-keys beside the executable
};

// More than one device, or all that answer: updated side by side.
inline bool UpdatesSeveral(const FlashOptions& options) { return options.allPorts || options.ports.size() > 1; }

// Nothing, with a message for the user, when the command line is not of that shape.
std::optional<FlashOptions> ParseOptions(int argc, const char* const* argv, std::string& error);
const char* Usage();
