// vandrel-sim: a simulated Vandrel on a pseudo-terminal, for clRFU to update (options in
// simulator_options.h). The flash holds as much as the model's does, or --flash-size
// bytes; a flash file made before keeps its size.

#include "delayed_link.h"
#include "device.h"
#include "fault_injector.h"
#include "key_file.h"
#include "rom_key.h"
#include "simulator_options.h"
#include "system/line_rates.h"
#include "system/pseudo_terminal.h"
#include "system/unique_fd.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWrongArguments = 1;
constexpr int kCannotStart = 2; // no flash file, or no pseudo-terminal

volatile std::sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }

int BitsPerSecond(int fd)
{
    termios line {};
    return ::tcgetattr(fd, &line) == 0 ? sys::RateOfSpeed(::cfgetispeed(&line), 115200) : 115200;
}

// A real port leaves exclusive mode when its last user closes it; a pseudo-terminal whose
// other side stays open keeps it. So a host that ended without giving it up (killed) has
// it cleared here, once no live host holds the line's lock: hosts take the lock before
// exclusive mode and give it up after.
void ClearStaleExclusiveMode(int keeper)
{
    int exclusive = 0;
    if (::ioctl(keeper, TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return;
    if (::flock(keeper, LOCK_EX | LOCK_NB) != 0)
        return; // a live host has the line
    ::ioctl(keeper, TIOCNXCL);
    ::flock(keeper, LOCK_UN);
}

void Say(flash::Device& device)
{
    for (const std::string& message : device.TakeMessages())
        std::cout << "vandrel-sim: " << message << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<SimulatorSettings> parsed = ParseSimulatorOptions(argc, argv, error);
    if (!parsed) {
        std::cerr << "vandrel-sim: " << error << "\nTry 'vandrel-sim --help'.\n";
        return kWrongArguments;
    }
    const SimulatorSettings& settings = *parsed;
    if (settings.help) {
        std::cout << SimulatorUsage();
        return 0;
    }
    if (settings.version) {
        std::cout << "vandrel-sim " << VDFLASH_VERSION << "\n";
        return 0;
    }
    // The boot ROM's keys: the build's own, and those the command line adds.
    flash::TrustedKeys rom;
    std::vector<std::string> keys;
    flash::ParsePublicKeys(kRomKeyText, keys, error);
    for (const std::string& file : settings.trustFiles)
        if (!flash::ReadPublicKeyFile(file, keys, error)) {
            std::cerr << "vandrel-sim: --trust: " << error << "\n";
            return kWrongArguments;
        }
    for (const std::string& key : keys)
        rom.Add(key);
    std::optional<flash::FlashStore> store = flash::FlashStore::Open(
        settings.flashFile, static_cast<std::uint8_t>(settings.model), settings.flashSize, settings.factoryVersion, error);
    if (!store) {
        std::cerr << "vandrel-sim: " << error << "\n";
        return kCannotStart;
    }

    sys::PseudoTerminal terminal = sys::OpenPseudoTerminal();
    if (terminal.error != 0) {
        std::cerr << "vandrel-sim: no pseudo-terminal\n";
        return kCannotStart;
    }
    const sys::UniqueFd master = std::move(terminal.master);
    const std::string& slaveName = terminal.slavePath;
    // Kept open so that the line stays up between hosts, and to read the rate they set.
    sys::UniqueFd keeper(::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios raw {};
    ::tcgetattr(keeper.Get(), &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(keeper.Get(), TCSANOW, &raw);

    const flash::SteadyClock clock;
    flash::Device device(*store, static_cast<std::uint8_t>(settings.model), rom, clock, settings.newFirmwareFails);
    device.SetSerial(settings.serial);
    std::cout << "vandrel-sim: " << flash::ModelStem(static_cast<std::uint8_t>(settings.model)) << " with "
              << store->FlashSize() / 1024 << " KiB of flash on " << slaveName << std::endl;
    Say(device);
    if (!settings.linkFile.empty()) {
        const std::string temporary = settings.linkFile + ".tmp";
        std::ofstream(temporary) << slaveName << "\n";
        std::rename(temporary.c_str(), settings.linkFile.c_str());
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);

    using Clock = std::chrono::steady_clock;
    flash::FaultInjector faults(settings.faults);
    const auto latency = std::chrono::milliseconds(settings.latencyMs);
    flash::DelayedLink toDevice(latency), toHost(latency);
    const auto deliver = [&](const std::string& received) {
        const flash::FaultInjector::Passed passed = faults.Pass(received);
        if (passed.stall)
            std::this_thread::sleep_for(std::chrono::milliseconds(settings.stallMs));
        if (passed.reset) {
            device.PowerCycle();
            std::cout << "vandrel-sim: reset" << std::endl;
        }
        toHost.Put(device.Receive(passed.bytes), Clock::now());
        Say(device);
    };
    // Each way, what the adapter's latency has held long enough.
    const auto passOn = [&] {
        if (const std::string due = toDevice.TakeDue(Clock::now()); !due.empty())
            deliver(due);
        if (const std::string due = toHost.TakeDue(Clock::now()); !due.empty())
            (void)!::write(master.Get(), due.data(), due.size());
    };
    constexpr auto kQuiet = std::chrono::milliseconds(200);
    Clock::time_point lineStart = Clock::now();
    long long lineBytes = 0;
    while (!g_stop) {
        passOn();
        pollfd ready{master.Get(), POLLIN, 0};
        // Bytes already waiting: the line has been busy since the last ones, whatever kept
        // this process from taking them in time.
        const bool busy = ::poll(&ready, 1, 0) > 0;
        if (!busy) {
            const std::optional<Clock::time_point> next = std::min(toDevice.NextDue(), toHost.NextDue(),
                [](const auto& a, const auto& b) { return a && (!b || *a < *b); });
            const auto wait = next ? std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()),
                                                std::chrono::milliseconds(0), kQuiet)
                                   : kQuiet;
            if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
                if (next)
                    continue; // a packet is due
                toHost.Put(device.LineIdle(), Clock::now());
                Say(device); // a watchdog restart, for one
                ClearStaleExclusiveMode(keeper.Get());
                continue;
            }
        }
        const int baud = BitsPerSecond(keeper.Get());
        // A pseudo-terminal passes bytes at once; the device takes them at the line's rate.
        const std::size_t chunk = settings.paced ? std::max<std::size_t>(1, static_cast<std::size_t>(baud) / 1000) : 4096;
        char buffer[4096];
        const ssize_t got = ::read(master.Get(), buffer, chunk);
        if (got <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (settings.paced) {
            if (!busy) { // the line was idle: no credit for it
                lineStart = Clock::now();
                lineBytes = 0;
            }
            lineBytes += got;
            std::this_thread::sleep_until(lineStart + std::chrono::microseconds(lineBytes * 10'000'000LL / baud));
        }
        toDevice.Put(std::string(buffer, static_cast<std::size_t>(got)), Clock::now());
    }
    return 0;
}
