// vdfw-wrap: wraps a raw firmware binary into a Vandrel image for one model and version.
//   vdfw-wrap --model VD4-NW --version 1.07 [--kind firmware|cold|pilot] RAW OUT

#include "image_format.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Request {
    int model = -1;
    std::string version, raw, out;
    flash::ImageKind kind = flash::ImageKind::Firmware;
    bool help = false;
    bool showVersion = false;
};

constexpr int kFailed = 1;

const char* const kUsage =
    "Usage: vdfw-wrap --model STEM|0..7 --version TEXT [--kind firmware|cold|pilot] RAW OUT\n"
    "Wraps the raw firmware binary RAW into the Vandrel image OUT, for clRFU to write into a\n"
    "device (or vandrel-sim). A loader (--kind cold or pilot) takes no model.\n"
    "  --model STEM|0..7   VD3-Plus, VD3-NW, VD4-Plus, VD4-NW, VD5-Plus, VD5-NW, VD6-Plus,\n"
    "                      VD6-NW, or its number\n"
    "  --version TEXT      the version the image names: 1 to 16 printable ASCII characters\n"
    "  --kind KIND         firmware (the default), cold (the cold loader) or pilot\n"
    "  --help              print this help and exit\n"
    "  (vdfw-wrap --version alone prints the tool's version)\n"
    "\n"
    "Exit status:\n"
    "  0  OUT is written\n"
    "  1  wrong arguments, a binary that cannot be read or is larger than the model's flash\n"
    "     (a loader: 64 KiB), or an image that cannot be written\n";

bool Parse(int argc, char** argv, Request& request, std::string& error)
{
    if (argc == 2 && std::string(argv[1]) == "--version") {
        request.showVersion = true;
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--help") {
            request.help = true;
            return true;
        }
        if ((word == "--model" || word == "--version" || word == "--kind") && !hasValue) {
            error = word + " needs a value";
            return false;
        }
        if (word == "--model") {
            request.model = flash::ModelFromText(argv[++i]);
            if (request.model < 0) {
                error = std::string("no Vandrel model is called ") + argv[i] + "; the models are " + flash::ModelStems() +
                        ", or their numbers 0 to 7";
                return false;
            }
        } else if (word == "--version") {
            request.version = argv[++i];
        } else if (word == "--kind") {
            const std::string kind = argv[++i];
            if (kind == "firmware")
                request.kind = flash::ImageKind::Firmware;
            else if (kind == "cold")
                request.kind = flash::ImageKind::ColdLoader;
            else if (kind == "pilot")
                request.kind = flash::ImageKind::PilotLoader;
            else {
                error = "--kind is firmware, cold or pilot, not " + kind;
                return false;
            }
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else if (request.raw.empty()) {
            request.raw = word;
        } else if (request.out.empty()) {
            request.out = word;
        } else {
            error = "one binary at a time";
            return false;
        }
    }
    if (request.raw.empty() || request.out.empty())
        error = "name the raw binary and the image to write";
    else if (request.kind == flash::ImageKind::Firmware && request.model < 0)
        error = "firmware needs --model";
    else if (!flash::IsVersionText(request.version))
        error = "--version wants 1 to 16 printable ASCII characters, not \"" + request.version + "\"";
    return error.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    std::string error;
    if (!Parse(argc, argv, request, error)) {
        std::cerr << "vdfw-wrap: " << error << "\nTry 'vdfw-wrap --help'.\n";
        return kFailed;
    }
    if (request.help) {
        std::cout << kUsage;
        return 0;
    }
    if (request.showVersion) {
        std::cout << "vdfw-wrap " << VDFLASH_VERSION << "\n";
        return 0;
    }
    flash::ImageHeader header;
    header.kind = request.kind;
    header.model = request.kind == flash::ImageKind::Firmware ? static_cast<std::uint8_t>(request.model) : flash::kAnyModel;
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(request.raw, failed);
    if (failed) {
        std::cerr << "vdfw-wrap: cannot read " << request.raw << ": " << failed.message() << "\n";
        return kFailed;
    }
    if (size > flash::PayloadLimit(header)) {
        std::cerr << "vdfw-wrap: " << request.raw << " has " << size << " bytes, more than the " << flash::PayloadLimit(header)
                  << " bytes that "
                  << (request.kind == flash::ImageKind::Firmware ? std::string("a ") + flash::ModelName(header.model) + "'s flash"
                                                                 : std::string("a loader"))
                  << " may have\n";
        return kFailed;
    }
    std::ifstream in(request.raw, std::ios::binary);
    std::ostringstream raw;
    raw << in.rdbuf();
    if (!in || raw.str().size() != size) {
        std::cerr << "vdfw-wrap: cannot read " << request.raw << " whole\n";
        return kFailed;
    }
    const std::string temporary = request.out + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << flash::EncodeImage(request.kind, header.model, request.version, raw.str());
        if (!out.flush()) {
            std::cerr << "vdfw-wrap: cannot write " << request.out << "\n";
            std::remove(temporary.c_str());
            return kFailed;
        }
    }
    std::filesystem::rename(temporary, request.out, failed);
    if (failed) {
        std::cerr << "vdfw-wrap: cannot write " << request.out << ": " << failed.message() << "\n";
        std::remove(temporary.c_str());
        return kFailed;
    }
    std::cout << request.out << ": " << (request.kind == flash::ImageKind::Firmware ? flash::ModelName(header.model) : "loader")
              << " " << request.version << ", " << size << " bytes\n";
    return 0;
}
