// clRFU: writes a firmware image into a Vandrel over a serial port.
//   clRFU IMAGE -v -s PORT:BAUD -cl coldload.bin -pb pilot.bin

#include "flasher.h"
#include "image_file.h"
#include "options.h"
#include "serial_port_line.h"
#include "system/com_port_map.h"
#include "system/process_identity.h"
#include "system/serial_line.h"

#include <csignal>
#include <iostream>

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int) { g_stopRequested = 1; }

bool LoadImage(const std::string& path, flash::ImageKind kind, flash::Image& image)
{
    std::string error;
    if (flash::LoadImageFile(path, kind, image, error))
        return true;
    std::cout << "clRFU: " << (kind == flash::ImageKind::Firmware ? "the firmware image" : flash::KindText(kind)) << " "
              << path << " " << error << "; nothing was written\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<FlashOptions> options = ParseOptions(argc, argv, error);
    if (!options) {
        std::cout << "clRFU: " << error << "\n" << Usage();
        return flash::kUsage;
    }
    if (options->help) {
        std::cout << "clRFU: writes a firmware image into a Vandrel over a serial port.\n" << Usage();
        return flash::kSuccess;
    }

    flash::FlashJob job;
    job.imageName = options->image;
    job.verify = options->verify;
    job.compress = options->compress;
    job.baud = options->baud;
    if (!LoadImage(options->image, flash::ImageKind::Firmware, job.firmware) ||
        !LoadImage(options->coldLoader, flash::ImageKind::ColdLoader, job.coldLoader) ||
        !LoadImage(options->pilotLoader, flash::ImageKind::PilotLoader, job.pilotLoader))
        return flash::kBadFile;
    std::cout << "Image " << options->image << ": " << flash::ModelName(job.firmware.header.model) << " firmware "
              << flash::PrintableText(job.firmware.header.version) << ", " << job.firmware.payload.size() << " bytes\n";

    const std::string portName = "COM" + std::to_string(options->port);
    const std::string device = sys::ComPortMapOfThisProcess(sys::UserConfigHome()).DevicePath(options->port);
    if (device.empty()) {
        std::cout << "clRFU: " << portName << " stands for no serial device here\n";
        return flash::kPortUnusable;
    }
    sys::SerialLine line = sys::SerialLine::Claim(device, options->baud, error);
    if (!line.IsOpen()) {
        std::cout << "clRFU: " << portName << " (" << device << ") cannot be used: " << error << "\n";
        return flash::kPortUnusable;
    }
    std::cout << "Port " << portName << " (" << device << ") at " << options->baud << " bit/s, 8N1\n";

    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, RequestStop);
    std::signal(SIGPIPE, SIG_IGN);
    flash::SerialPortLine link(line);
    const flash::SteadyClock clock;
    flash::Flasher flasher(link, clock, std::cout, [] { return g_stopRequested != 0; });
    return flasher.Run(job);
}
