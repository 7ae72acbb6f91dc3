// vdfw-wrap: wraps a raw firmware binary into a Vandrel image for one model and version,
// signed with the maker's key; or makes a key pair.
//   vdfw-wrap --model VD4-NW --version 1.07 [--kind firmware|cold|pilot] --sign KEYFILE RAW OUT
//   vdfw-wrap --new-key NAME

#include "image_format.h"
#include "key_file.h"
#include "signature_block.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

// What the command line asks for. model stays -1 when no --model was given, and an empty newKey
// means no key pair is wanted.
struct Request {
    int model = -1;
    std::string version, raw, out, keyFile, newKey;
    flash::ImageKind kind = flash::ImageKind::Firmware;
    bool help = false;
    bool showVersion = false;
};

// Every failure, whether of arguments, reading or writing, exits with 1.
constexpr int kFailed = 1;

const char* const kUsage =
    "Usage: vdfw-wrap --model STEM|0..7 --version TEXT [--kind firmware|cold|pilot]\n"
    "                 --sign KEYFILE RAW OUT\n"
    "       vdfw-wrap --new-key NAME\n"
    "Wraps the raw firmware binary RAW into the Vandrel image OUT, signed with the private\n"
    "key KEYFILE, for clRFU to write into a device (or vandrel-sim). A loader (--kind cold or\n"
    "pilot) takes no model. A Vandrel takes only images signed by a key it trusts; without\n"
    "--sign the image is unsigned, and every Vandrel refuses it.\n"
    "  --model STEM|0..7   VD3-Plus, VD3-NW, VD4-Plus, VD4-NW, VD5-Plus, VD5-NW, VD6-Plus,\n"
    "                      VD6-NW, or its number\n"
    "  --version TEXT      the version the image names: 1 to 16 printable ASCII characters\n"
    "  --kind KIND         firmware (the default), cold (the cold loader) or pilot\n"
    "  --sign KEYFILE      sign with the private key in KEYFILE (made by --new-key)\n"
    "  --new-key NAME      make a key pair: NAME.key, the private key (readable by its\n"
    "                      owner alone; keep it out of any repository), and NAME.pub,\n"
    "                      the public key that devices and clRFU trust\n"
    "  --help              print this help and exit\n"
    "  (vdfw-wrap --version alone prints the tool's version)\n"
    "\n"
    "Exit status:\n"
    "  0  OUT (or the key pair) is written\n"
    "  1  wrong arguments, a binary that cannot be read or is larger than the model's flash\n"
    "     (a loader: 64 KiB), a key file that cannot be read, an image or key that cannot\n"
    "     be written, or a key file that is there already\n";

bool Parse(int argc, char** argv, Request& request, std::string& error)
{
    // --version is the tool's version only as the sole argument; anywhere else it takes the
    // image's version as its value.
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
        // Options that need a value are checked before the value is taken, so argv[++i] below
        // never runs past the end.
        if ((word == "--model" || word == "--version" || word == "--kind" || word == "--sign" || word == "--new-key") &&
            !hasValue) {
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
        } else if (word == "--sign") {
            request.keyFile = argv[++i];
        } else if (word == "--new-key") {
            request.newKey = argv[++i];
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
    // --new-key NAME must be the whole command line: an argc of 3 means only it and its value, and
    // the image checks below are skipped.
    if (!request.newKey.empty()) {
        if (argc != 3)
            error = "--new-key comes alone: vdfw-wrap --new-key NAME";
        return error.empty();
    }
    // These checks are chained, so only the first missing or wrong thing is reported. A loader
    // needs no --model, and one given is not used.
    if (request.raw.empty() || request.out.empty())
        error = "name the raw binary and the image to write";
    else if (request.kind == flash::ImageKind::Firmware && request.model < 0)
        error = "firmware needs --model";
    else if (!flash::IsVersionText(request.version))
        error = "--version wants 1 to 16 printable ASCII characters, not \"" + request.version + "\"";
    return error.empty();
}

// Writes text into a new file at path, readable by its owner alone when secret: the
// permissions are set while the file is still empty.
bool WriteNewFile(const std::string& path, const std::string& text, bool secret)
{
    std::error_code failed;
    // An existing file is refused and left untouched, so running --new-key twice never replaces a
    // key.
    if (std::filesystem::exists(path, failed)) {
        std::cerr << "vdfw-wrap: " << path << " is there already; a key file is never overwritten\n";
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    // replace sets exactly owner read and write, dropping whatever group and other bits the file
    // was created with.
    if (out && secret)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, failed);
    // Any failure, whether of opening, of setting permissions or of writing, closes and removes
    // the file, so no partial key file is left behind.
    if (!out || failed || !(out << text).flush()) {
        std::cerr << "vdfw-wrap: cannot write " << path << "\n";
        out.close();
        std::remove(path.c_str());
        return false;
    }
    return true;
}

int MakeKey(const std::string& name)
{
    const std::optional<flash::KeyPair> key = flash::MakeKeyPair();
    if (!key) {
        std::cerr << "vdfw-wrap: the cryptographic library made no key\n";
        return kFailed;
    }
    // The label in the public key text is the last part of NAME's path: keys/maker gives maker.
    const std::string stem = std::filesystem::path(name).filename().string();
    if (!WriteNewFile(name + ".key", flash::PrivateKeyText(*key), true))
        return kFailed;
    // If the public key cannot be written, the private one is removed too, so either both files
    // are made or neither is.
    if (!WriteNewFile(name + ".pub", flash::PublicKeyText(key->publicKey, stem), false)) {
        std::remove((name + ".key").c_str());
        return kFailed;
    }
    std::cout << name << ".key: the private key (keep it secret); " << name << ".pub: the public key\n";
    return 0;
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
    if (!request.newKey.empty())
        return MakeKey(request.newKey);
    flash::KeyPair key;
    // Without --sign no key is read, and the image is left unsigned.
    if (!request.keyFile.empty() && !flash::ReadPrivateKeyFile(request.keyFile, key, error)) {
        std::cerr << "vdfw-wrap: " << error << "\n";
        return kFailed;
    }
    flash::ImageHeader header;
    header.kind = request.kind;
    // A loader's header always names kAnyModel, whatever --model said.
    header.model = request.kind == flash::ImageKind::Firmware ? static_cast<std::uint8_t>(request.model) : flash::kAnyModel;
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(request.raw, failed);
    if (failed) {
        std::cerr << "vdfw-wrap: cannot read " << request.raw << ": " << failed.message() << "\n";
        return kFailed;
    }
    // The size is checked before the binary is read, so an oversized file is refused without
    // loading it; the limit depends on the header's kind and model.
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
    // A byte count different from the size found earlier means the file was not read whole, for
    // instance because it changed in between.
    if (!in || raw.str().size() != size) {
        std::cerr << "vdfw-wrap: cannot read " << request.raw << " whole\n";
        return kFailed;
    }
    // The image goes to OUT.tmp first and is renamed over OUT only when complete, so OUT is never
    // left half written.
    const std::string temporary = request.out + ".tmp";
    {
        // The end of this block closes the stream, flushing it and releasing the file, before the
        // rename.
        std::ofstream out(temporary, std::ios::binary);
        flash::Image image;
        std::string unused;
        // The encoded image is decoded back into an Image so that SignImage can add its signature
        // before the file bytes are made again.
        flash::DecodeImage(flash::EncodeImage(request.kind, header.model, request.version, raw.str()), image, unused);
        if (!request.keyFile.empty())
            flash::SignImage(image, key);
        out << flash::ImageFileBytes(image);
        if (!out.flush()) {
            std::cerr << "vdfw-wrap: cannot write " << request.out << "\n";
            std::remove(temporary.c_str());
            return kFailed;
        }
    }
    // The rename is the step that replaces OUT. On failure the temporary file is removed and OUT
    // keeps whatever it held.
    std::filesystem::rename(temporary, request.out, failed);
    if (failed) {
        std::cerr << "vdfw-wrap: cannot write " << request.out << ": " << failed.message() << "\n";
        std::remove(temporary.c_str());
        return kFailed;
    }
    // The summary gives the size of the raw binary, not of the image file written.
    std::cout << request.out << ": " << (request.kind == flash::ImageKind::Firmware ? flash::ModelName(header.model) : "loader")
              << " " << request.version << ", " << size << " bytes, "
              << (request.keyFile.empty() ? "unsigned (a Vandrel refuses it)" : "signed") << "\n";
    return 0;
}
