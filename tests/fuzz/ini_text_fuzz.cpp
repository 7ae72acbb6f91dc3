// The INI text of the settings file and the COM map, as any program or person may have
// left it: whatever the text, setting a value and reading it back gives that value, and
// the other sections' entries stay as they were.

#include "system/ini_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int number = 0;
    (void)sys::ini::ParseInt32(text, number);

    const std::string updated = sys::ini::WithValue(text, "Settings", "ComPort", "42");
    std::string value;
    if (!sys::ini::FindValue(updated, "Settings", "ComPort", value) || value != "42")
        std::abort();
    if (sys::ini::Entries(updated, "Override") != sys::ini::Entries(text, "Override"))
        std::abort();
    return 0;
}
