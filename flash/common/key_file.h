#pragma once
// Key files, one line of text each, so that they can be read, mailed and compared:
//   NAME.key   vdfw-ed25519-private-key <64 hex digits: seed> <64 hex digits: public key>
//   NAME.pub   vdfw-ed25519-public-key <64 hex digits> NAME
// A list of trusted keys (clRFU's maker-keys) holds public key lines, with blank lines and
// lines that begin with '#' between them.

#include "signing.h"

#include <string>
#include <vector>

namespace flash {

std::string PrivateKeyText(const KeyPair& key);
std::string PublicKeyText(const std::string& publicKey, const std::string& name);

// error says what is wrong with the text or the file.
bool ParsePrivateKey(const std::string& text, KeyPair& key, std::string& error);
bool ParsePublicKeys(const std::string& text, std::vector<std::string>& keys, std::string& error);
bool ReadPrivateKeyFile(const std::string& path, KeyPair& key, std::string& error);
// Every key in the file; a file that holds none is an error.
bool ReadPublicKeyFile(const std::string& path, std::vector<std::string>& keys, std::string& error);

} // namespace flash
