#pragma once
// Keys for the flash tests: the maker's, which the simulated device and clRFU trust, and
// another maker's, made once per test process.

#include "image_format.h"
#include "signature_block.h"
#include "signing.h"

#include <string>

const flash::KeyPair& MakerKey();
const flash::KeyPair& OtherKey();
// A device's or clRFU's trust: the maker's key alone.
flash::TrustedKeys MakerTrust();
// Bytes that hardly pack, the same for the same seed: payloads whose images fill the line.
std::string Noise(std::size_t size, unsigned seed);
// An image signed by key.
flash::Image SignedImage(flash::ImageKind kind, std::uint8_t model, const std::string& version, const std::string& payload,
                         const flash::KeyPair& key = MakerKey());
