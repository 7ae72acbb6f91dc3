/*
 * Turns clRFU's argument list into a FlashOptions, or into an empty result with a message in
 * error, and provides the usage text. ParseOptions reads the words once, in any order. It hands
 * each -s value to ParsePortRate, which checks it against what earlier -s words have already
 * recorded in the same FlashOptions. After the loop it checks the whole combination: --scan allows
 * only -s BAUD and --json, and an update needs an image, a port and both loaders. --log is handed
 * to ParseLogRequest only when it is the first word.
 */
#include "options.h"

#include "decimal.h"
#include "port_claim.h"

namespace {

// Passed to ParseCount as the largest COM number accepted; ParsePortRate checks the lower bound of
// 1 itself.
constexpr int kLargestPort = 255;
constexpr int kLargestLogCount = 100000;

// --log [COUNT], alone on the command line.
std::optional<FlashOptions> ParseLogRequest(int argc, const char* const* argv, std::string& error)
{
    FlashOptions options;
    options.showLog = true;
    // argv[0] is the program and argv[1] is --log, so at most one more word may follow; without
    // it, logCount keeps its default of 10 from FlashOptions.
    if (argc > 3) {
        error = "--log takes one count at most: clRFU --log [COUNT]";
        return std::nullopt;
    }
    if (argc == 3) {
        const std::optional<long long> count = flash::ParseCount(argv[2], kLargestLogCount);
        // Zero is refused here on top of whatever ParseCount rejects, so an accepted count runs
        // from 1 to kLargestLogCount.
        if (!count || *count == 0) {
            error = std::string("--log wants a count of records from 1 to ") + std::to_string(kLargestLogCount) + ", not " +
                    argv[2];
            return std::nullopt;
        }
        options.logCount = static_cast<int>(*count);
    }
    return options;
}

// One -s: PORT:BAUD, all:BAUD, or a rate alone (for --scan, which tries every port).
bool ParsePortRate(const std::string& given, FlashOptions& options, std::string& error)
{
    // Without a colon the whole text is the rate: portText stays empty and port becomes 0, as it
    // does for all:BAUD, so from here on a port of 0 means no single port.
    const auto colon = given.find(':');
    const std::string portText = colon == std::string::npos ? std::string() : given.substr(0, colon);
    const bool all = portText == "all";
    const auto port = colon == std::string::npos ? std::optional<long long>(0)
                      : all                      ? std::optional<long long>(0)
                                                 : flash::ParseCount(portText, kLargestPort);
    // The rate limit given to ParseCount is wider than any rate in use; IsSupportedRate below
    // narrows it to the platform's list.
    const auto baud = flash::ParseCount(colon == std::string::npos ? given : given.substr(colon + 1), 9999999);
    // A bare "all" gets its own message before the general PORT:BAUD check below.
    if (given == "all") {
        error = "-s all wants a rate: -s all:BAUD, such as all:115200";
        return false;
    }
    // An explicit port number must be at least 1, so "0:57600" is refused here.
    if (!port || !baud || (colon != std::string::npos && !all && *port < 1)) {
        error = "-s wants PORT:BAUD, such as 3:57600, not " + given;
        return false;
    }
    if (!flash::IsSupportedRate(static_cast<int>(*baud))) {
        error = std::to_string(*baud) + " bit/s is not a rate this utility can set";
        return false;
    }
    // first holds only while no earlier -s has left a trace; every accepted -s leaves baud
    // nonzero, because the first one always sets it.
    const bool first = options.ports.empty() && !options.allPorts && options.baud == 0;
    if (!first && (all || options.allPorts)) {
        error = "-s all:BAUD stands for every port where a Vandrel answers: it comes alone, without another -s";
        return false;
    }
    // A later -s must be PORT:BAUD and must follow a first PORT:BAUD; after a rate alone
    // options.port is 0, so "-s 115200 -s 3:57600" is refused.
    if (!first && (colon == std::string::npos || options.port == 0)) {
        error = "-s comes once with a rate alone (--scan), or once for each port as PORT:BAUD";
        return false;
    }
    // "-s 3:57600 -s 3:115200" fails here at the second word, whatever the two rates are.
    for (const PortRate& earlier : options.ports)
        if (earlier.port == *port) {
            error = "COM" + std::to_string(*port) + " is given twice (-s " + given + ")";
            return false;
        }
    // Only the first -s fills port and baud: for "-s 3:57600 -s 4:115200" they stay 3 and 57600,
    // while ports holds both entries, each with its own rate.
    if (first) {
        options.port = static_cast<int>(*port);
        options.baud = static_cast<int>(*baud);
    }
    options.allPorts = all;
    // A rate alone and all:BAUD leave ports empty; their rate lives only in baud.
    if (*port != 0)
        options.ports.push_back({static_cast<int>(*port), static_cast<int>(*baud)});
    return true;
}

} // namespace

const char* Usage()
{
    // A string literal, so the returned pointer stays valid for the whole run.
    return "Usage: clRFU IMAGE -s PORT:BAUD [-s PORT:BAUD]... -cl COLDLOADER -pb PILOT [-v]\n"
           "                   [--no-compress] [--trust PUBKEYFILE]... [--json]\n"
           "       clRFU IMAGE -s all:BAUD -cl COLDLOADER -pb PILOT [-v] ...\n"
           "       clRFU --scan [-s BAUD] [--json]\n"
           "       clRFU --log [COUNT]\n"
           "Writes the firmware image IMAGE into a Vandrel on a serial port; options may come\n"
           "in any order. The image and both loaders must be signed by a key in the file\n"
           "maker-keys beside clRFU, or in a --trust file; clRFU checks them before it opens\n"
           "the port. After the restart it waits for the device to say which firmware runs:\n"
           "a new firmware that does not start is given up, and the device goes back to the\n"
           "one it had.\n"
           "  -s PORT:BAUD     COM port number and rate in bit/s, for example -s 3:57600;\n"
           "                   once for each device (-s 3:115200 -s 4:115200): they are\n"
           "                   updated at the same time, each on its own line, and a table\n"
           "                   of their results ends the run\n"
           "  -s all:BAUD      every COM number where a Vandrel answers at BAUD\n"
           "  -cl COLDLOADER   the cold loader (coldload.bin)\n"
           "  -pb PILOT        the pilot loader (pilot.bin)\n"
           "  -v               read the image back on the device and compare it\n"
           "  --no-compress    send the image as it is\n"
           "  --trust PUBKEYFILE  trust the public key(s) in PUBKEYFILE as well (repeatable)\n"
           "  --json           one JSON object per line on standard output (found, progress,\n"
           "                   result, each with its port; with several devices a summary\n"
           "                   last); what people read goes to standard error\n"
           "  --scan           list the COM numbers with a Vandrel behind them (model, stage,\n"
           "                   firmware, serial number) and those that cannot be used, asking\n"
           "                   all at once at BAUD (115200)\n"
           "  --log [COUNT]    print the last COUNT records of the run log (10)\n"
           "  --help           print this help and exit\n"
           "  --version        print the version and exit\n"
           "Every update appends a record to the run log: time, user, host, image, port,\n"
           "device and its serial number, result, retries, duration; one for each device.\n"
           "\n"
           "Exit status (with several devices, the highest of theirs: 0 only when every one\n"
           "was updated):\n"
           "  0  the image is written (and verified, with -v) and the device runs it\n"
           "  1  wrong arguments; with --log, the run log cannot be read\n"
           "  2  an image or loader file cannot be read, is not what its option names, or is\n"
           "     not authentic (not signed by the maker, signed by an unknown key, or altered\n"
           "     after signing); or a key file cannot be read\n"
           "  3  the serial port cannot be used\n"
           "  4  no Vandrel answers on the port (with -s all: on any port)\n"
           "  5  the transfer failed, or the device restarted during it\n"
           "  6  the image read back from the device differs\n"
           "  7  the device refuses the image (firmware for another model, too large)\n"
           "  8  stopped (Ctrl+C, or the window closed); the device keeps its old firmware\n"
           "  9  the new firmware did not start; the device went back to its old firmware\n";
}

std::optional<FlashOptions> ParseOptions(int argc, const char* const* argv, std::string& error)
{
    // --log is recognised only as the first word; anywhere later the loop refuses it.
    if (argc >= 2 && std::string(argv[1]) == "--log")
        return ParseLogRequest(argc, argv, error);
    FlashOptions options;
    bool portGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Takes the next word as this option's value and moves i past it, so the loop does not
        // read that word again; at the end of argv it sets error and yields nothing.
        const auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = word + " needs " + what;
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Help and version return at once, so later words are never checked; an error in an
        // earlier word has already ended parsing before this point.
        if (word == "--help" || word == "-h" || word == "/?") {
            options.help = true;
            return options;
        }
        if (word == "--version") {
            options.version = true;
            return options;
        }
        if (word == "-v") {
            options.verify = true;
        } else if (word == "--no-compress") {
            options.compress = false;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--scan") {
            options.scan = true;
        } else if (word == "-s") {
            const auto given = value("PORT:BAUD");
            if (!given)
                return std::nullopt;
            if (!ParsePortRate(*given, options, error))
                return std::nullopt;
            portGiven = true;
        } else if (word == "-cl") {
            const auto given = value("the cold loader file");
            if (!given)
                return std::nullopt;
            options.coldLoader = *given;
        } else if (word == "-pb") {
            const auto given = value("the pilot loader file");
            if (!given)
                return std::nullopt;
            options.pilotLoader = *given;
        } else if (word == "--trust") {
            const auto given = value("a public key file");
            if (!given)
                return std::nullopt;
            options.trustFiles.push_back(*given);
        } else if (word == "--log") {
            error = "--log comes alone: clRFU --log [COUNT]";
            return std::nullopt;
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option " + word;
            return std::nullopt;
        } else if (options.image.empty()) {
            options.image = word;
        } else {
            error = "only one image can be written at a time (" + options.image + ", " + word + ")";
            return std::nullopt;
        }
    }
    // With --scan, an explicit port, all:BAUD, an image, either loader, -v, --no-compress or
    // --trust sets error here.
    if (options.scan) {
        if (!options.image.empty() || options.port != 0 || options.allPorts || !options.coldLoader.empty() || !options.pilotLoader.empty() ||
            options.verify || !options.compress || !options.trustFiles.empty())
            error = "--scan takes only -s BAUD and --json: clRFU --scan [-s BAUD] [--json]";
        // Without -s the scan asks at 115200; the error is checked only after this step, so baud
        // is set in either case.
        if (!portGiven)
            options.baud = 115200;
        if (!error.empty())
            return std::nullopt;
        return options;
    }
    // These checks run in this order and only the first failure is reported, so a command line
    // missing both the image and the loaders reports only "no image named".
    if (portGiven && options.port == 0 && !options.allPorts)
        error = "-s wants PORT:BAUD, such as 3:57600, not a rate alone (that is for --scan)";
    else if (options.image.empty())
        error = "no image named";
    else if (!portGiven)
        error = "no port given (-s PORT:BAUD)";
    else if (options.coldLoader.empty())
        error = "no cold loader given (-cl FILE)";
    else if (options.pilotLoader.empty())
        error = "no pilot loader given (-pb FILE)";
    // -v, --json and --trust are optional; the result carries them as given, with compress left
    // true unless --no-compress appeared.
    if (!error.empty())
        return std::nullopt;
    return options;
}
