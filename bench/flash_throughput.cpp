// Throughput of an update with the simulated Vandrel pacing the line as a real serial
// port does, on the demo image and on real firmware binaries from Debian's archive.
//   flash_throughput [--rates 9600,115200] [--no-fetch] [IMAGE ...]
// Without images it takes the demo VD4-NW.bin and the binaries of kRealFirmware, fetched
// once with apt-get download into $XDG_CACHE_HOME/vdflash/firmware (~/.cache/...), each
// wrapped for the model with the largest flash. Per image and rate it prints the bytes of
// the data frames on the line, the seconds of the transfer, the payload share of the line
// rate (the stream's bytes per second of line capacity), the effective share (image bytes
// per second of line capacity), and beside them the ratios that raw deflate at level 9
// (zlib's 32 KiB window) and zstd -19 reach on the same binary. Last, the time of a whole
// clRFU run (both loaders, verify, commit, the restart) at 115,200 bit/s on the demo image,
// htc_9271.fw, nxt_firmware.bin and the micro:bit's firmware, directly and through a
// simulated USB serial adapter with 16 ms of latency each way, each the median of --runs N
// (3) interleaved. Real binaries are signed with the build's key, as the demo images are.
// With --baseline BUILD (a build of the program from before signed images, such as
// out/default of an older checkout), each whole run is timed with that build's clRFU,
// simulator and loaders too, on the same payload unsigned, and the medians are printed with
// their ratio.

#include "claimed_line.h"
#include "flasher.h"
#include "image_format.h"
#include "key_file.h"
#include "median.h"
#include "signature_block.h"
#include "simulated_vandrel.h"
#include "system/child_process.h"
#include "system/files.h"
#include "system/serial_line.h"
#include "temp_dir.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <zlib.h>
#include <zstd.h>

namespace {

namespace fs = std::filesystem;

struct RealFirmware {
    const char* package;
    const char* path; // inside the package
};

const RealFirmware kRealFirmware[] = {
    {"firmware-ath9k-htc", "lib/firmware/ath9k_htc/htc_9271-1.4.0.fw"},
    {"firmware-ath9k-htc", "lib/firmware/ath9k_htc/htc_7010-1.4.0.fw"},
    {"hackrf-firmware", "usr/share/hackrf/hackrf_one_usb.bin"},
    {"hackrf-firmware", "usr/share/hackrf/hackrf_rad1o_usb.bin"},
    {"nxt-firmware", "usr/share/nxt-firmware/nxt_firmware.bin"},
    {"firmware-microbit-micropython", "usr/share/firmware-microbit-micropython/firmware.hex"},
};

constexpr std::uint8_t kLargestModel = 7; // VD6-NW: 1 MiB of flash
constexpr int kAdapterLatencyMs = 16;     // an FTDI adapter's default latency timer

// An Intel HEX file is text that encodes firmware: the firmware is what a device's flash
// holds, its data records in address order, gaps as erased flash (0xFF). Records past a
// gap larger than the largest flash (the micro:bit's configuration registers at
// 0x10001000) are no part of it. Empty when the text is no HEX.
std::string HexToBinary(const std::string& text)
{
    std::map<std::uint32_t, std::string> data;
    std::uint32_t base = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty())
            continue;
        if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0)
            return {};
        std::string bytes;
        for (std::size_t at = 1; at + 1 < line.size(); at += 2)
            bytes += static_cast<char>(std::stoi(line.substr(at, 2), nullptr, 16));
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
        const std::size_t length = byte(0);
        if (bytes.size() != length + 5)
            return {};
        const std::uint32_t offset = (byte(1) << 8) | byte(2);
        const std::string payload = bytes.substr(4, length);
        switch (byte(3)) {
        case 0x00: data[base + offset] += payload; break;
        case 0x02: base = ((byte(4) << 8) | byte(5)) << 4; break;
        case 0x04: base = static_cast<std::uint32_t>((byte(4) << 8) | byte(5)) << 16; break;
        default: break; // the end, start addresses
        }
    }
    std::string binary;
    std::optional<std::uint32_t> start;
    for (const auto& [address, bytes] : data) {
        if (!start)
            start = address;
        const std::uint32_t at = address - *start;
        if (at > binary.size() + 1024 * 1024)
            break;
        if (at + bytes.size() > binary.size())
            binary.resize(at + bytes.size(), '\xFF');
        binary.replace(at, bytes.size(), bytes);
    }
    return binary;
}

struct Subject {
    std::string name;
    flash::Image image;
};

fs::path CacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    return (cache && *cache ? fs::path(cache) : fs::path(home ? home : "/tmp") / ".cache") / "vdflash" / "firmware";
}

int Shell(const std::string& command)
{
    int error = 0;
    sys::ChildProcess child = sys::ChildProcess::Start("/bin/sh", {"-c", command}, error);
    return error == 0 ? child.Wait() : -1;
}

// The real binaries, fetched and unpacked into the cache when they are not there yet.
std::vector<Subject> RealSubjects(bool fetch, const flash::KeyPair& key)
{
    const fs::path cache = CacheFolder();
    std::vector<Subject> subjects;
    for (const RealFirmware& firmware : kRealFirmware) {
        const fs::path file = cache / "files" / firmware.path;
        if (!fs::exists(file) && fetch) {
            fs::create_directories(cache);
            const std::string folder = "'" + cache.string() + "'";
            Shell("cd " + folder + " && (ls " + firmware.package + "_*.deb >/dev/null 2>&1 || apt-get download " +
                  firmware.package + " >/dev/null 2>&1) && dpkg-deb -x \"$(ls " + firmware.package +
                  "_*.deb | head -n 1)\" files");
        }
        std::string raw;
        if (!sys::ReadWholeFile(file.string(), raw)) {
            std::printf("could not fetch %s from package %s (apt-get download, then dpkg-deb -x)\n", firmware.path,
                        firmware.package);
            continue;
        }
        Subject subject{file.filename().string(), {}};
        if (file.extension() == ".hex") {
            raw = HexToBinary(raw);
            subject.name += " as binary";
            if (raw.empty()) {
                std::printf("%s does not read as Intel HEX\n", firmware.path);
                continue;
            }
        }
        std::string error;
        flash::DecodeImage(flash::EncodeImage(flash::ImageKind::Firmware, kLargestModel, "real", raw), subject.image, error);
        flash::SignImage(subject.image, key);
        subjects.push_back(std::move(subject));
    }
    return subjects;
}

double DeflateRatio(const std::string& data)
{
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const double ratio = static_cast<double>(data.size()) / static_cast<double>(z.total_out);
    deflateEnd(&z);
    return ratio;
}

double ZstdRatio(const std::string& data)
{
    std::string out(ZSTD_compressBound(data.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 19);
    return ZSTD_isError(size) ? 0 : static_cast<double>(data.size()) / static_cast<double>(size);
}

struct Run {
    flash::TransferFigures figures;
    int result;
};

Run Update(const flash::FlashJob& job, int baud)
{
    TempDir dir;
    const int model = job.firmware.header.model;
    SimulatedVandrel simulator(VANDREL_SIM, dir.Path().string(), {"--model", std::to_string(model)});
    std::string why;
    sys::SerialLine line = sys::SerialLine::Claim(simulator.Device(), baud, why);
    flash::ClaimedLine link(std::move(line));
    std::ostringstream out;
    const flash::SteadyClock clock;
    flash::Flasher flasher(link, clock, out, out, [] { return false; });
    flash::FlashJob thisJob = job;
    thisJob.baud = baud;
    Run run{{}, flasher.Run(thisJob)};
    run.figures = flasher.Figures();
    return run;
}

// The programs a whole run takes: this build's, or one from before signed images.
struct Build {
    std::string programDir, simulator;
    bool signs;
};

// Seconds of a whole clRFU process at the rate, the image in a file of its own; with a
// latency, the simulator holds what passes each way that long, as a USB serial adapter does.
double WholeRun(const Build& build, const Subject& subject, int baud, int& status, int latencyMs = 0)
{
    TempDir dir;
    const int model = subject.image.header.model;
    std::vector<std::string> options = {"--model", std::to_string(model)};
    if (latencyMs > 0)
        options.insert(options.end(), {"--latency-ms", std::to_string(latencyMs)});
    SimulatedVandrel simulator(build.simulator, dir.Path().string(), options);
    flash::Image unsigned_ = subject.image;
    unsigned_.header.format = 1; // the format before signatures
    unsigned_.signature.clear();
    const std::string image = dir.Write("image.bin", flash::ImageFileBytes(build.signs ? subject.image : unsigned_));
    const std::string map = dir.Write("map.ini", "[Ports]\nCOM3=" + simulator.Device() + "\n");
    const std::string command = "cd '" + build.programDir + "/bin' && exec ./clRFU '" + image + "' -v -s 3:" +
                                std::to_string(baud) + " -cl coldload.bin -pb pilot.bin > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    int error = 0;
    // Its run log goes with the folder, not into the user's.
    sys::ChildProcess clrfu = sys::ChildProcess::Start("/bin/sh", {"-c", command}, error,
                                                       {{"VDFLASH_COM_MAP", map}, {"XDG_STATE_HOME", dir / "state"}});
    status = error == 0 ? clrfu.Wait() : -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Load(const std::string& path, flash::Image& image)
{
    std::string bytes, error;
    return sys::ReadWholeFile(path, bytes) && flash::DecodeImage(bytes, image, error);
}

std::vector<int> Rates(const std::string& list)
{
    std::vector<int> rates;
    std::stringstream words(list);
    for (std::string word; std::getline(words, word, ',');)
        if (const int rate = std::atoi(word.c_str()); sys::SerialLine::IsSupportedRate(rate))
            rates.push_back(rate);
    return rates;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string bin = VDFLASH_PROGRAM_DIR "/bin/";
    std::vector<int> rates{9600, 19200, 57600, 115200};
    bool fetch = true;
    std::optional<Build> baseline;
    int runs = 3;
    std::vector<Subject> subjects;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--rates" && i + 1 < argc) {
            rates = Rates(argv[++i]);
        } else if (word == "--baseline" && i + 1 < argc) {
            const std::string build = argv[++i];
            baseline = Build{build + "/program", build + "/flash/vandrel-sim", false};
        } else if (word == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (word == "--no-fetch") {
            fetch = false;
        } else {
            Subject subject{fs::path(word).filename().string(), {}};
            if (!Load(word, subject.image)) {
                std::fprintf(stderr, "flash_throughput: %s is not a readable image\n", word.c_str());
                return 1;
            }
            subjects.push_back(std::move(subject));
        }
    }
    flash::FlashJob job;
    job.verify = true;
    if (!Load(bin + "coldload.bin", job.coldLoader) || !Load(bin + "pilot.bin", job.pilotLoader)) {
        std::fprintf(stderr, "flash_throughput: cannot read the loaders in %s\n", bin.c_str());
        return 1;
    }
    flash::KeyPair key;
    std::string keyError;
    if (!flash::ReadPrivateKeyFile(SIGNING_KEY, key, keyError)) {
        std::fprintf(stderr, "flash_throughput: %s\n", keyError.c_str());
        return 1;
    }
    if (subjects.empty()) {
        subjects.push_back({"VD4-NW.bin (demo)", {}});
        Load(bin + "VD4-NW.bin", subjects.back().image);
        for (Subject& real : RealSubjects(fetch, key))
            subjects.push_back(std::move(real));
    }

    std::printf("paced simulator, 8N1: line rate = bit/s / 10 bytes/s; shares of that rate\n");
    std::printf("%-24s %8s %7s %9s %8s %8s %10s %9s %8s %8s\n", "image", "bytes", "bit/s", "wire B", "s", "payload",
                "effective", "vs defl9", "zlib -9", "zstd -19");
    for (const Subject& subject : subjects) {
        const std::string& payload = subject.image.payload;
        const double deflate9 = DeflateRatio(payload), zstd19 = ZstdRatio(payload);
        job.firmware = subject.image;
        job.imageName = subject.name;
        for (const int baud : rates) {
            const Run run = Update(job, baud);
            const flash::TransferFigures& f = run.figures;
            const double lineRate = baud / 10.0;
            const double deflate9Bytes = static_cast<double>(payload.size()) / deflate9;
            std::printf("%-24s %8zu %7d %9zu %8.2f %7.2f%% %9.1f%% %+8.2f%% %7.3fx %7.3fx%s\n", subject.name.c_str(),
                        payload.size(), baud, f.wireBytes, f.seconds,
                        100 * static_cast<double>(f.streamBytes) / f.seconds / lineRate,
                        100 * static_cast<double>(f.imageBytes) / f.seconds / lineRate,
                        100 * (static_cast<double>(f.wireBytes) / deflate9Bytes - 1), deflate9, zstd19,
                        run.result ? "  (the update failed)" : "");
            std::fflush(stdout);
        }
    }
    const Build current{VDFLASH_PROGRAM_DIR, VANDREL_SIM, true};
    for (const Subject& subject : subjects)
        if (subject.name.rfind("htc_9271", 0) == 0 || subject.name.rfind("VD4-NW.bin", 0) == 0 ||
            subject.name.rfind("nxt_firmware", 0) == 0 || subject.name.rfind("firmware.hex", 0) == 0) {
            std::vector<double> signedTimes, baselineTimes, latencyTimes;
            int status = 0, baselineStatus = 0, latencyStatus = 0;
            for (int run = 0; run < runs; ++run) {
                signedTimes.push_back(WholeRun(current, subject, 115200, status));
                latencyTimes.push_back(WholeRun(current, subject, 115200, latencyStatus, kAdapterLatencyMs));
                if (baseline)
                    baselineTimes.push_back(WholeRun(*baseline, subject, 115200, baselineStatus));
            }
            std::printf("whole clRFU run (both loaders, verify, commit, restart), %s at 115200 bit/s: %.2f s signed%s; "
                        "%d ms latency each way: %.2f s%s, %.3fx",
                        subject.name.c_str(), Median(signedTimes), status ? " (it failed)" : "", kAdapterLatencyMs,
                        Median(latencyTimes), latencyStatus ? " (it failed)" : "", Median(latencyTimes) / Median(signedTimes));
            if (baseline)
                std::printf("; %.2f s before signatures%s: %.3fx", Median(baselineTimes),
                            baselineStatus ? " (it failed)" : "", Median(signedTimes) / Median(baselineTimes));
            std::printf("\n");
            std::fflush(stdout);
        }
    return 0;
}
