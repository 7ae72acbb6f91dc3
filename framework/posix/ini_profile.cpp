/*
 * Reads and writes integers of one INI file, parsing and editing its text with the shared INI
 * helpers.
 */
#include "framework/ini_profile.h"

#include "system/files.h"
#include "system/shared_file.h"
#include "system/ini_text.h"


int IniProfile::ReadInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    std::string text, valueText;
    int value = 0;
    // Any failure in this chain gives the default: an unreadable file, a missing section or entry,
    // or text that is not a 32-bit integer.
    if (sys::ReadWholeFile(m_path, text) && sys::ini::FindValue(text, section, entry, valueText) &&
        sys::ini::ParseInt32(valueText, value))
        return value;
    return defaultValue;
}

bool IniProfile::WriteInt(const std::string& section, const std::string& entry, int value) const
{
    // UpdateFile hands over the current text and writes back the edited text; an empty result
    // means the update went through.
    return sys::UpdateFile(m_path, [&](const std::string& text) {
               return std::optional<std::string>(sys::ini::WithValue(text, section, entry, std::to_string(value)));
           }).empty();
}
