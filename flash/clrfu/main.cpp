// clRFU: writes a firmware image into a Vandrel over a serial port.
//   clRFU IMAGE -v -s PORT:BAUD -cl coldload.bin -pb pilot.bin

#include "flasher.h"
#include "options.h"
#include "port_claim.h"
#include "system/files.h"

#include <iostream>

namespace {

bool LoadImage(const std::string& path, flash::ImageKind kind, const char* what, flash::Image& image)
{
    std::string bytes, error;
    if (!sys::ReadWholeFile(path, bytes)) {
        std::cout << "clRFU: cannot read " << what << " " << path << "\n";
        return false;
    }
    if (!flash::DecodeImage(bytes, image, error)) {
        std::cout << "clRFU: " << path << " is " << error << "; nothing was written\n";
        return false;
    }
    if (image.header.kind != kind) {
        std::cout << "clRFU: " << path << " is not " << what << "; nothing was written\n";
        return false;
    }
    return true;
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
    if (!LoadImage(options->image, flash::ImageKind::Firmware, "a firmware image", job.firmware) ||
        !LoadImage(options->coldLoader, flash::ImageKind::ColdLoader, "the cold loader", job.coldLoader) ||
        !LoadImage(options->pilotLoader, flash::ImageKind::PilotLoader, "the pilot loader", job.pilotLoader))
        return flash::kBadFile;
    std::cout << "Image " << options->image << ": " << flash::ModelName(job.firmware.header.model) << " firmware "
              << job.firmware.header.version << ", " << job.firmware.payload.size() << " bytes\n";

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

    flash::Flasher flasher(*port.line, std::cout, flash::CatchStopRequests());
    const int result = flasher.Run(job);
    flash::StoppedSafely(result);
    return result;
}
