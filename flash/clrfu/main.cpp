// clRFU: writes a firmware image into a Vandrel over a serial port.
//   clRFU IMAGE -v -s PORT:BAUD -cl coldload.bin -pb pilot.bin

#include "flasher.h"
#include "image_file.h"
#include "options.h"
#include "port_claim.h"

#include <iostream>

namespace {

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
    const flash::PortClaim port = flash::ClaimPort(options->port, options->baud);
    if (port.device.empty()) {
        std::cout << "clRFU: " << portName << " " << port.error << "\n";
        return flash::kPortUnusable;
    }
    if (!port.line) {
        std::cout << "clRFU: " << portName << " (" << port.device << ") cannot be used: " << port.error << "\n";
        return flash::kPortUnusable;
    }
    std::cout << "Port " << portName << " (" << port.device << ") at " << options->baud << " bit/s, 8N1\n";

    const flash::SteadyClock clock;
    flash::Flasher flasher(*port.line, clock, std::cout, flash::CatchStopRequests());
    const int result = flasher.Run(job);
    flash::StoppedSafely(result);
    return result;
}
