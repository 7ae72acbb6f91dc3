// Stands in for VDFlash behind the vdflash command: writes the path that it was started
// by into the file that LAUNCH_RECORD names.

#include <cstdlib>
#include <fstream>

int main(int, char** argv)
{
    const char* record = std::getenv("LAUNCH_RECORD");
    if (!record)
        return 3;
    std::ofstream(record) << argv[0] << "\n";
    return 0;
}
