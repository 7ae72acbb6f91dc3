/*
 * Turns vandrel-sim's command line into SimulatorSettings and holds its help text. Words are read
 * left to right: a flag alone, or an option known by name followed by its value, which is checked
 * and range-limited as it is read. The first wrong word ends the parse with an error that names
 * it. Fault options go through a table of names to kinds and collect in order, as does --trust,
 * while any other repeated option keeps its last value. Once all words are read, the model is
 * required, and a flash size, flash file and serial left unset are filled in that order, from the
 * model and then the file's path.
 */
#include "simulator_options.h"

#include "crc32.h"
#include "decimal.h"
#include "image_format.h"
#include "models.h"
#include "protocol.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr long long kLargestFlash = 0x40000000LL; // 1 GiB
constexpr long long kLongestStallMs = 600000;     // ten minutes
constexpr long long kLongestLatencyMs = 1000;
// The highest byte position a fault option takes; positions count what the host sends, from 0.
constexpr long long kLastByte = 999999999999LL;

struct FaultOption {
    const char* name;
    flash::Fault::Kind kind;
};

// Each fault option maps to one Fault kind, and every one of them takes a byte position as its
// value.
constexpr FaultOption kFaultOptions[] = {
    {"--drop-at", flash::Fault::Kind::Drop},       {"--corrupt-at", flash::Fault::Kind::Corrupt},
    {"--duplicate-at", flash::Fault::Kind::Duplicate}, {"--stall-at", flash::Fault::Kind::Stall},
    {"--reset-at", flash::Fault::Kind::Reset},
};

bool IsSettingWithValue(const std::string& word)
{
    // The options that take a value, apart from the fault options; a word in neither list is
    // unknown.
    for (const char* name : {"--model", "--flash", "--link", "--factory-version", "--flash-size", "--stall-ms", "--trust",
                             "--serial", "--latency-ms"})
        if (word == name)
            return true;
    return false;
}

// A serial number of its own for each flash file, so that simulated devices tell apart.
std::string SerialOf(const std::string& flashFile)
{
    std::error_code failed;
    // The path is made absolute and normalised so that one file named two ways, as a/./x.flash and
    // a/x.flash, gets one serial; if the absolute path cannot be found, the name is used as given.
    std::filesystem::path path = std::filesystem::absolute(flashFile, failed);
    if (failed)
        path = flashFile;
    const std::string text = path.lexically_normal().string();
    // SIM- and eight hex digits make 12 characters, so 16 bytes hold them with the terminating
    // null.
    char serial[16];
    std::snprintf(serial, sizeof serial, "SIM-%08X", static_cast<unsigned>(flash::Crc32(text.data(), text.size())));
    return serial;
}

bool IsSerialText(const std::string& text)
{
    if (text.empty() || text.size() > flash::kLongestSerial)
        return false;
    // Printable ASCII only, space to tilde: control characters and every byte of a multi-byte
    // UTF-8 character are refused, whether char is signed or not.
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

} // namespace

const char* SimulatorUsage()
{
    return "Usage: vandrel-sim --model STEM|0..7 [--flash FILE] [--flash-size BYTES]\n"
           "                   [--factory-version V] [--serial TEXT]\n"
           "                   [--link FILE] [--unpaced] [--latency-ms N]\n"
           "                   [--trust PUBKEYFILE]... [--new-firmware-fails] [FAULT...]\n"
           "A simulated Vandrel on a pseudo-terminal, for clRFU to update; it says what the\n"
           "device does on standard output and runs until SIGTERM or SIGINT (Ctrl+C). Its boot\n"
           "ROM trusts the key that signed the build's images: it takes only images signed by it.\n"
           "  --model STEM|0..7    VD3-Plus, VD3-NW, VD4-Plus, VD4-NW, VD5-Plus, VD5-NW,\n"
           "                       VD6-Plus, VD6-NW, or its number\n"
           "  --flash FILE         the flash file, kept between runs (vandrel-STEM.flash)\n"
           "  --flash-size BYTES   each image slot of a new flash (the model's: 128 KiB for a\n"
           "                       Vandrel3 up to 1 MiB for a Vandrel6)\n"
           "  --factory-version V  the firmware of a new flash (1.00)\n"
           "  --serial TEXT        the serial number it gives, 1 to 32 printable characters\n"
           "                       (SIM- and 8 hex digits of the flash file's path)\n"
           "  --link FILE          write the pseudo-terminal's path into FILE\n"
           "  --unpaced            take bytes as fast as they come, whatever the rate\n"
           "  --latency-ms N       hold what passes each way for N ms and pass it on in packets\n"
           "                       of 64 bytes, as a USB serial adapter does (0)\n"
           "  --trust PUBKEYFILE   trust the public key(s) in PUBKEYFILE as well (repeatable)\n"
           "  --new-firmware-fails a new firmware never confirms itself: it hangs at start, the\n"
           "                       watchdog restarts the device within 3 s, and the device goes\n"
           "                       back to the firmware it had before\n"
           "  --help, --version    print this help, or the version, and exit\n"
           "Faults, each once at byte N of what the host sends (counted from 0):\n"
           "  --drop-at N  --corrupt-at N  --duplicate-at N  --reset-at N\n"
           "  --stall-at N [--stall-ms MS]   no answer for MS milliseconds (3000)\n"
           "\n"
           "Exit status:\n"
           "  0  ended by SIGTERM or SIGINT\n"
           "  1  wrong arguments\n"
           "  2  the flash file or the pseudo-terminal cannot be made\n";
}

std::optional<SimulatorSettings> ParseSimulatorOptions(int argc, const char* const* argv, std::string& error)
{
    SimulatorSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Help or version ends the parse at once: words after it, even wrong ones, are not looked
        // at, and no model is required.
        if (word == "--help" || word == "--version") {
            (word == "--help" ? settings.help : settings.version) = true;
            return settings;
        }
        if (word == "--unpaced" || word == "--new-firmware-fails") {
            (word == "--unpaced" ? settings.paced : settings.newFirmwareFails) = word != "--unpaced";
            continue;
        }
        // Any word not starting with two dashes is refused, a single-dash word included; the
        // simulator takes no positional arguments.
        if (word.rfind("--", 0) != 0) {
            error = "unexpected argument " + word;
            return std::nullopt;
        }
        const FaultOption* fault = nullptr;
        for (const FaultOption& option : kFaultOptions)
            if (word == option.name)
                fault = &option;
        // An option is known before its value is looked for, so that a mistyped one is named.
        if (!fault && !IsSettingWithValue(word)) {
            error = "unknown option " + word;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = word + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        // A count from 0 (or 1) to largest, or a message that says what was wanted.
        const auto count = [&](const char* what, long long smallest, long long largest) -> std::optional<long long> {
            // ParseCount bounds the number from above and the lower bound is checked here; both
            // failures give the same message, so --flash-size 0 gives: --flash-size wants a size
            // in bytes from 1 to 1073741824, not 0.
            const std::optional<long long> number = flash::ParseCount(value, largest);
            if (!number || *number < smallest)
                error = word + " wants " + what + " from " + std::to_string(smallest) + " to " + std::to_string(largest) +
                        ", not " + value;
            return number && *number >= smallest ? number : std::nullopt;
        };
        if (word == "--model") {
            // ModelFromText gives a negative number for a name it does not know.
            settings.model = flash::ModelFromText(value);
            if (settings.model < 0) {
                error = "no Vandrel model is called " + value + "; the models are " + flash::ModelStems() +
                        ", or their numbers 0 to 7";
                return std::nullopt;
            }
        } else if (word == "--flash") {
            settings.flashFile = value;
        } else if (word == "--link") {
            settings.linkFile = value;
        } else if (word == "--trust") {
            settings.trustFiles.push_back(value);
        } else if (word == "--factory-version") {
            if (!flash::IsVersionText(value)) {
                error = "--factory-version wants 1 to 16 printable ASCII characters, not " + value;
                return std::nullopt;
            }
            settings.factoryVersion = value;
        } else if (word == "--serial") {
            if (!IsSerialText(value)) {
                error = "--serial wants 1 to " + std::to_string(flash::kLongestSerial) +
                        " printable ASCII characters, not " + value;
                return std::nullopt;
            }
            settings.serial = value;
        } else if (word == "--flash-size") {
            const auto bytes = count("a size in bytes", 1, kLargestFlash);
            if (!bytes)
                return std::nullopt;
            // The cast keeps the value whole, since it is at most 1 GiB.
            settings.flashSize = static_cast<std::uint32_t>(*bytes);
        } else if (word == "--stall-ms") {
            const auto milliseconds = count("milliseconds", 0, kLongestStallMs);
            if (!milliseconds)
                return std::nullopt;
            settings.stallMs = static_cast<int>(*milliseconds);
        } else if (word == "--latency-ms") {
            const auto milliseconds = count("milliseconds", 0, kLongestLatencyMs);
            if (!milliseconds)
                return std::nullopt;
            settings.latencyMs = static_cast<int>(*milliseconds);
        } else {
            // Only a fault option reaches here, because the unknown-option check leaves nothing
            // else, so fault is set.
            const auto at = count("a byte count", 0, kLastByte);
            if (!at)
                return std::nullopt;
            // Faults are appended in command-line order, each with the byte position it fires at.
            settings.faults.push_back({fault->kind, *at});
        }
    }
    if (settings.model < 0) {
        error = "name the model: --model STEM (" + flash::ModelStems() + ") or --model 0..7";
        return std::nullopt;
    }
    const auto model = static_cast<std::uint8_t>(settings.model);
    // Zero means --flash-size was not given, since a given size is at least 1.
    if (settings.flashSize == 0)
        settings.flashSize = flash::FlashSizeOf(model);
    if (settings.flashFile.empty())
        settings.flashFile = std::string("vandrel-") + flash::ModelStem(model) + ".flash";
    // The serial is derived after the default file name is set, so without --flash and --serial it
    // still comes from a path: that of vandrel-STEM.flash in the current directory.
    if (settings.serial.empty())
        settings.serial = SerialOf(settings.flashFile);
    return settings;
}
