// Every function that a shared header of the system services and the framework declares,
// taken by its address: linking this program fails the Windows build when one of them has
// no Windows definition, rather than a later program's link that happens to call it.
// A declaration that one platform alone defines belongs in that platform's include folder.

#include "framework/app_environment.h"
#include "framework/app_services.h"
#include "framework/code_page.h"
#include "framework/com_ports.h"
#include "framework/current_directory.h"
#include "framework/dialog_units.h"
#include "framework/message_boxes.h"
#include "framework/paths.h"
#include "system/current_directory.h"
#include "system/file_hold.h"
#include "system/files.h"
#include "system/ini_text.h"
#include "system/lock_wait.h"
#include "system/process_identity.h"
#include "system/record_log.h"
#include "system/serial_line.h"
#include "system/serial_probe.h"
#include "system/unique_fd.h"

#include <cstdint>
#include <cstdio>

namespace {

// Each address goes where the optimizer cannot drop it, so each needs its definition.
template <typename... Functions>
std::uintptr_t Referenced(Functions... functions)
{
    std::uintptr_t sum = 0;
    ((sum += reinterpret_cast<std::uintptr_t>(functions)), ...);
    return sum;
}

} // namespace

int main()
{
    const std::uintptr_t addresses = Referenced(
        // system
        &sys::CurrentDirectory, &sys::SetCurrentDirectory, &sys::CloseKeepingHold, &sys::OpenLocked, &sys::ReadSome,
        &sys::WriteAll, &sys::RemoveFile, &sys::OpenRegularFile, &sys::FileTypeText, &sys::ErrorText, &sys::ReadWholeFile,
        &sys::ReadToEnd, &sys::ini::ParseInt32, &sys::ini::FindValue, &sys::ini::Entries, &sys::ini::WithValue,
        &sys::SystemWaitClock, &sys::WaitForLock, &sys::ExecutablePath, &sys::FirstArgument, &sys::UserConfigHome,
        &sys::UserStateFolder, &sys::HostName, &sys::UserName, &sys::HostName, &sys::UserName, &sys::AppendRecord, &sys::ReadLastRecords, &sys::ProbeSerialDevice, &sys::SerialLine::Claim, &sys::SerialLine::ClaimProbed,
        &sys::SerialLine::IsSupportedRate,
        // framework
        &CurrentAppEnvironment, &MakeSystemServices, &AfxIsLeadByte, &MakeSystemComPorts, &AfxGetCurrentDirectory,
        &AfxSetCurrentDirectory, &AverageCharWidth, &DialogUnitsToPixelsX, &DialogUnitsToPixelsY,
        &MakeToolkitMessageBoxes, &AfxJoinPath, &AfxDirectoryOf, &AfxAbsolutePath);
    int (sys::UniqueFd::*close)() = &sys::UniqueFd::Close;
    bool (sys::SerialLine::*write)(const std::string&) = &sys::SerialLine::Write;
    std::string (sys::SerialLine::*read)(int, bool&) = &sys::SerialLine::Read;
    void (sys::SerialLine::*drop)(std::chrono::milliseconds) = &sys::SerialLine::DropQueued;
    sys::SerialLine line; // none claimed: its members are only referenced
    if (line.IsOpen()) {
        bool failed = false;
        (line.*write)("");
        (line.*read)(0, failed);
        (line.*drop)(std::chrono::milliseconds(0));
    }
    sys::UniqueFd none;
    std::printf("every portable function is defined for Windows (%d, %llx)\n", (none.*close)(),
                static_cast<unsigned long long>(addresses));
    return 0;
}
