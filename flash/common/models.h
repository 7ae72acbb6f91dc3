#pragma once
// The eight Vandrel models as the flash tools know them: catalogue index 0..7, the name,
// the stem of the image file, and the size of the flash that holds one image.

#include <cstdint>
#include <string>

namespace flash {

inline constexpr std::uint8_t kModelCount = 8;
inline constexpr std::uint8_t kAnyModel = 0xFF; // loaders serve every model
// A loader runs from the device's memory, which holds no more than this.
inline constexpr std::uint32_t kLoaderLimit = 64 * 1024;

// The model's name for messages, "Vandrel4 Network"; "an unknown model" past the catalogue.
const char* ModelName(std::uint8_t model);
// The stem of its image file, "VD4-NW"; empty past the catalogue.
const char* ModelStem(std::uint8_t model);
// The model of a stem ("VD4-NW") or an index ("3"); -1 for neither.
int ModelFromText(const std::string& text);
// The stems of all models, for messages: "VD3-Plus, VD3-NW, ..., VD6-NW".
std::string ModelStems();
// Bytes of one image slot of the model's flash; 0 past the catalogue.
std::uint32_t FlashSizeOf(std::uint8_t model);

} // namespace flash
