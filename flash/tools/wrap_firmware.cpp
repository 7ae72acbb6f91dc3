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
};

const char* const kUsage = "usage: vdfw-wrap --model STEM|0..7 --version TEXT [--kind firmware|cold|pilot] RAW OUT\n"
                           "  wraps the raw binary RAW into the Vandrel image OUT; loaders (cold, pilot) take no model\n";

bool Parse(int argc, char** argv, Request& request, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--model" && hasValue) {
            request.model = flash::ModelFromText(argv[++i]);
            if (request.model < 0) {
                error = std::string("no Vandrel model is called ") + argv[i];
                return false;
            }
        } else if (word == "--version" && hasValue) {
            request.version = argv[++i];
        } else if (word == "--kind" && hasValue) {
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
    else if (request.version.empty() || request.version.size() > 16 ||
             request.version.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                               "abcdefghijklmnopqrstuvwxyz{|}~") != std::string::npos)
        error = "--version wants 1 to 16 printable ASCII characters";
    return error.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    std::string error;
    if (!Parse(argc, argv, request, error)) {
        std::cerr << "vdfw-wrap: " << error << "\n" << kUsage;
        return 1;
    }
    flash::ImageHeader header;
    header.kind = request.kind;
    header.model = request.kind == flash::ImageKind::Firmware ? static_cast<std::uint8_t>(request.model) : flash::kAnyModel;
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(request.raw, failed);
    if (failed) {
        std::cerr << "vdfw-wrap: cannot read " << request.raw << ": " << failed.message() << "\n";
        return 1;
    }
    if (size > flash::PayloadLimit(header)) {
        std::cerr << "vdfw-wrap: " << request.raw << " has " << size << " bytes, more than the " << flash::PayloadLimit(header)
                  << " bytes that "
                  << (request.kind == flash::ImageKind::Firmware ? std::string("a ") + flash::ModelName(header.model) + "'s flash"
                                                                 : std::string("a loader"))
                  << " may have\n";
        return 1;
    }
    std::ifstream in(request.raw, std::ios::binary);
    std::ostringstream raw;
    raw << in.rdbuf();
    if (!in || raw.str().size() != size) {
        std::cerr << "vdfw-wrap: cannot read " << request.raw << " whole\n";
        return 1;
    }
    const std::string temporary = request.out + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << flash::EncodeImage(request.kind, header.model, request.version, raw.str());
        if (!out.flush()) {
            std::cerr << "vdfw-wrap: cannot write " << request.out << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, request.out, failed);
    if (failed) {
        std::cerr << "vdfw-wrap: cannot write " << request.out << ": " << failed.message() << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    std::cout << request.out << ": " << (request.kind == flash::ImageKind::Firmware ? flash::ModelName(header.model) : "loader")
              << " " << request.version << ", " << size << " bytes\n";
    return 0;
}
