/*
 * Looks up the eight models in a fixed table by catalogue index. Any index past the table gets a
 * placeholder text, an empty stem or 0. ModelFromText maps a stem or an index text back to its
 * index.
 */
#include "models.h"

namespace flash {

namespace {

struct Model {
    const char* name;
    const char* stem;
    std::uint32_t flashSize;
};

// Each generation has twice the flash of the one before.
constexpr Model kModels[kModelCount] = {
    {"Vandrel3 Plus", "VD3-Plus", 128 * 1024},   {"Vandrel3 Network", "VD3-NW", 128 * 1024},
    {"Vandrel4 Plus", "VD4-Plus", 256 * 1024},   {"Vandrel4 Network", "VD4-NW", 256 * 1024},
    {"Vandrel5 Plus", "VD5-Plus", 512 * 1024},   {"Vandrel5 Network", "VD5-NW", 512 * 1024},
    {"Vandrel6 Plus", "VD6-Plus", 1024 * 1024},  {"Vandrel6 Network", "VD6-NW", 1024 * 1024},
};

} // namespace

const char* ModelName(std::uint8_t model) { return model < kModelCount ? kModels[model].name : "an unknown model"; }

const char* ModelStem(std::uint8_t model) { return model < kModelCount ? kModels[model].stem : ""; }

int ModelFromText(const std::string& text)
{
    // The match is exact and case-sensitive, against the stem or the decimal index: "VD4-NW" and
    // "3" both give 3.
    for (int model = 0; model < kModelCount; ++model)
        if (text == kModels[model].stem || text == std::to_string(model))
            return model;
    return -1;
}

std::string ModelStems()
{
    std::string stems;
    for (const Model& model : kModels)
        stems += (stems.empty() ? "" : ", ") + std::string(model.stem);
    return stems;
}

// kAnyModel (0xFF) lies past the catalogue, so a loader's model gets 0 here.
std::uint32_t FlashSizeOf(std::uint8_t model) { return model < kModelCount ? kModels[model].flashSize : 0; }

} // namespace flash
