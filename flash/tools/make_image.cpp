// make-demo-bin: writes the demo contents of the bin folder: the eight firmware images
// of the version that Version.txt names, coldload.bin and pilot.bin, all signed with
// KEYFILE, and maker-keys, the public key that clRFU trusts.
//   make-demo-bin VERSION_TXT OUTPUT_DIR KEYFILE

#include "image_format.h"
#include "key_file.h"
#include "signature_block.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Firmware-like bytes: code made of a small vocabulary of instruction words with varying
// operands, string tables, and erased (0xFF) space, as real images have.
std::string DemoPayload(int model, const std::string& version, std::size_t size, std::uint32_t seed)
{
    std::string payload;
    std::uint32_t state = seed;
    // A linear congruential step. The upper 16 bits are returned because the low bits of such a
    // generator repeat with short periods, and a fixed seed makes every run give the same bytes.
    const auto next = [&state] {
        state = state * 1103515245U + 12345U;
        return state >> 16;
    };
    payload += "Vandrel firmware " + version + " model " + flash::ModelStem(static_cast<std::uint8_t>(model)) + "\n";
    // For size 32768, code runs up to byte 18022 and string tables up to byte 22937; the rest is
    // erased space.
    const std::size_t codeEnd = size * 55 / 100, tablesEnd = size * 70 / 100;
    static const std::uint8_t opcodes[][2] = {{0x90, 0x21}, {0x3C, 0x00}, {0xE8, 0x12}, {0x8B, 0x45}, {0x89, 0x46}, {0xC3, 0x90}};
    // Each step adds four bytes: two taken from the table and two operands that are mostly 0x10
    // and 0x00. Code may therefore end up to three bytes past codeEnd.
    while (payload.size() < codeEnd) {
        const auto* op = opcodes[next() % 6];
        payload += static_cast<char>(op[0]);
        payload += static_cast<char>(op[1]);
        payload += static_cast<char>(next() % 4 == 0 ? next() & 0xFF : 0x10);
        payload += static_cast<char>(next() % 8 == 0 ? next() & 0xFF : 0x00);
    }
    int entry = 0;
    for (; payload.size() < tablesEnd; ++entry)
        payload += "CH" + std::to_string(entry % 8) + " RS232 input " + std::to_string(entry % 5) + " ready;";
    // Pads the rest with 0xFF to exactly size bytes, or cuts whatever the tables ran past it.
    payload.resize(size, '\xFF');
    return payload;
}

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

std::string Signed(const std::string& unsigned_, const flash::KeyPair& key)
{
    flash::Image image;
    std::string error;
    flash::DecodeImage(unsigned_, image, error);
    flash::SignImage(image, key);
    return flash::ImageFileBytes(image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: make-demo-bin VERSION_TXT OUTPUT_DIR KEYFILE\n";
        return 2;
    }
    flash::KeyPair key;
    std::string error;
    if (!flash::ReadPrivateKeyFile(argv[3], key, error)) {
        std::cerr << "make-demo-bin: " << error << "\n";
        return 1;
    }
    std::ifstream versionFile(argv[1], std::ios::binary);
    std::string version;
    std::getline(versionFile, version);
    // Trailing carriage returns and spaces are dropped, so a Version.txt with CRLF line ends gives
    // the same version.
    while (!version.empty() && (version.back() == '\r' || version.back() == ' '))
        version.pop_back();
    const std::string dir = argv[2];
    bool ok = true;
    // Each model gets its own seed, so the eight payloads differ from each other but stay the same
    // from run to run. Once a write fails, && skips every later one.
    for (int model = 0; model < 8; ++model)
        ok = ok && Write(dir + "/" + flash::ModelStem(static_cast<std::uint8_t>(model)) + ".bin",
                         Signed(flash::EncodeImage(flash::ImageKind::Firmware, static_cast<std::uint8_t>(model), version,
                                                   DemoPayload(model, version, 32768, 0x5EED0000U + static_cast<std::uint32_t>(model))),
                                key));
    // The loaders take no model (kAnyModel) and carry smaller payloads than firmware: 2048 and
    // 4096 bytes.
    ok = ok && Write(dir + "/coldload.bin", Signed(flash::EncodeImage(flash::ImageKind::ColdLoader, flash::kAnyModel, "cold-2.1",
                                                                    DemoPayload(0, "cold", 2048, 7)), key));
    ok = ok && Write(dir + "/pilot.bin", Signed(flash::EncodeImage(flash::ImageKind::PilotLoader, flash::kAnyModel, "pilot-3.4",
                                                                 DemoPayload(0, "pilot", 4096, 11)), key));
    // Only the public half of KEYFILE goes into maker-keys, labelled maker.
    ok = ok && Write(dir + "/maker-keys", "# The keys whose images clRFU writes into a Vandrel.\n" +
                                              flash::PublicKeyText(key.publicKey, "maker"));
    return ok ? 0 : 1;
}
