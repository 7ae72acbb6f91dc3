#include "tool_tip_class.h"

#include "framework/window_types.h"
#include "system/win32_owner.h"

#include <commctrl.h>

namespace backend {

namespace {

bool LoadAndRegister()
{
    // Held until the process ends: tool-tip windows use the library's code.
    static const sys::UniqueLibrary library(::LoadLibraryA("comctl32.dll"));
    if (!library.Get())
        return false;
    using InitCommonControlsExProc = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const FARPROC found = ::GetProcAddress(library.Get(), "InitCommonControlsEx");
    if (!found)
        return false;
    // Through a function pointer of no type, as the system's own headers do, without a
    // warning for the cast between two function types.
    const auto init = reinterpret_cast<InitCommonControlsExProc>(reinterpret_cast<void (*)()>(found));
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    return init(&classes) != FALSE;
}

} // namespace

bool RegisterToolTipClass()
{
    static const bool registered = LoadAndRegister();
    return registered;
}

} // namespace backend
