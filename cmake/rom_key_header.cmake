# Writes the public key of a private key file (made by vdfw-wrap --new-key) as a header:
# the key that the simulated Vandrel's boot ROM trusts.
#   cmake -DKEY_FILE=... -DOUT=... -P rom_key_header.cmake
file(READ ${KEY_FILE} text)
string(REGEX MATCH "^vdfw-ed25519-private-key [0-9a-f]+ ([0-9a-f]+)" found "${text}")
if(NOT found)
    message(FATAL_ERROR "${KEY_FILE} is not a private key made by vdfw-wrap --new-key")
endif()
file(WRITE ${OUT}.tmp "// Made by the build from the key that signs its images.\n#pragma once\n"
    "inline constexpr const char kRomKeyText[] = \"vdfw-ed25519-public-key ${CMAKE_MATCH_1} rom\\n\";\n")
file(RENAME ${OUT}.tmp ${OUT})
