/*
 * Turns key pairs and public keys into one-line text records and reads them back from files. Hex
 * and Unhex carry the raw key bytes as hex digits. ParsePrivateKey and ParsePublicKeys check the
 * tag word and the exact digit count. The Read functions first load the whole file through
 * ReadText, which caps its size, and then put the path in front of any parse error. Every failure
 * returns false and says what is wrong in error.
 */
#include "key_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace flash {

namespace {

const char kPrivateTag[] = "vdfw-ed25519-private-key";
const char kPublicTag[] = "vdfw-ed25519-public-key";
// A file larger than this, 65536 bytes, is refused before any parsing.
constexpr std::size_t kLongestKeyFile = 64 * 1024;

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char byte : bytes) {
        // Each byte gives two lowercase digits, high nibble first: the byte 0x3C becomes "3c".
        text += digits[static_cast<unsigned char>(byte) >> 4];
        text += digits[static_cast<unsigned char>(byte) & 0xF];
    }
    return text;
}

// The value of one hex digit of either case; -1 for any other character, which makes Unhex give
// up.
int Nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of exactly size*2 hex digits; empty for anything else.
std::string Unhex(const std::string& text, std::size_t size)
{
    // A size of 32 needs exactly 64 digits; 63 or 65 give an empty result, as does any non-hex
    // digit below.
    if (text.size() != 2 * size)
        return {};
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = Nibble(text[i]), low = Nibble(text[i + 1]);
        if (high < 0 || low < 0)
            return {};
        // "3c" gives 3*16 + 12 = 60.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

bool ReadText(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + " cannot be read: " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << file.rdbuf();
    text = all.str();
    // The whole file has already been read when its size is checked.
    if (text.size() > kLongestKeyFile) {
        error = path + " is too large to be a key file";
        return false;
    }
    return true;
}

} // namespace

std::string PrivateKeyText(const KeyPair& key)
{
    // The seed comes before the public key, which is the order ParsePrivateKey reads them in.
    return std::string(kPrivateTag) + " " + Hex(key.privateKey) + " " + Hex(key.publicKey) + "\n";
}

std::string PublicKeyText(const std::string& publicKey, const std::string& name)
{
    // With an empty name the line ends right after the key.
    return std::string(kPublicTag) + " " + Hex(publicKey) + (name.empty() ? "" : " " + name) + "\n";
}

bool ParsePrivateKey(const std::string& text, KeyPair& key, std::string& error)
{
    std::istringstream words(text);
    std::string tag, seed, point, more;
    // Extraction splits on any whitespace, so extra spaces or a line break between the words still
    // parse.
    words >> tag >> seed >> point;
    key.privateKey = Unhex(seed, kPrivateKeySize);
    key.publicKey = Unhex(point, kPublicKeySize);
    // An empty Unhex result means a wrong length or a non-hex digit; any word after the public key
    // also refuses the text.
    if (tag != kPrivateTag || key.privateKey.empty() || key.publicKey.empty() || (words >> more)) {
        error = "is not a private key made by vdfw-wrap --new-key";
        return false;
    }
    return true;
}

bool ParsePublicKeys(const std::string& text, std::vector<std::string>& keys, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    // number counts every line, blank and comment lines included, so the error names the line as
    // an editor shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string tag, point;
        // A blank or whitespace-only line yields no tag and is skipped. Only the tag and key words
        // are checked, so the name after the key is ignored.
        if (!(words >> tag) || tag[0] == '#')
            continue;
        words >> point;
        const std::string key = Unhex(point, kPublicKeySize);
        if (tag != kPublicTag || key.empty()) {
            error = "line " + std::to_string(number) + " is not a public key";
            return false;
        }
        // Keys are appended: whatever keys held before stays, and it also counts toward the
        // emptiness check below.
        keys.push_back(key);
    }
    if (keys.empty()) {
        error = "holds no public key";
        return false;
    }
    return true;
}

bool ReadPrivateKeyFile(const std::string& path, KeyPair& key, std::string& error)
{
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    if (!ParsePrivateKey(text, key, error)) {
        // Parse errors begin with a verb, so the result reads "PATH is not a private key ...".
        error = path + " " + error;
        return false;
    }
    return true;
}

bool ReadPublicKeyFile(const std::string& path, std::vector<std::string>& keys, std::string& error)
{
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    if (!ParsePublicKeys(text, keys, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}

} // namespace flash
