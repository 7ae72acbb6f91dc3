// Stands in for clRFU.exe in the end-to-end test: records its command line and the update
// script as it finds it in its current directory, into flash-record.txt there.

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

int main()
{
    std::ifstream script("VDFlash.bat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    std::ofstream("flash-record.txt.part", std::ios::binary) << ::GetCommandLineA() << "\n" << bytes;
    // Whole or not at all, for the test that waits for it.
    ::MoveFileExA("flash-record.txt.part", "flash-record.txt", MOVEFILE_REPLACE_EXISTING);
    return 0;
}
