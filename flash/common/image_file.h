#pragma once
// Reading an image file the way a tool that writes devices must: the header first, then
// only as much payload as the header's kind and model allow, its checksum taken while
// reading.

#include "image_format.h"

#include <string>

namespace flash {

// The image in path, if it is of the kind asked for and whole; otherwise error says what
// is wrong with it ("is truncated: ...", "cannot be read: ...", "is a folder, not an image
// file"). Anything but a regular file is refused at once: a FIFO is never waited on.
bool LoadImageFile(const std::string& path, ImageKind kind, Image& image, std::string& error);

// What a kind is called in messages: "a firmware image", "the cold loader", "the pilot loader".
const char* KindText(ImageKind kind);

} // namespace flash
