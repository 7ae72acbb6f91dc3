// The yardstick of the start-up benchmark: a plain Win32 program that shows the main
// dialog's template, with the same controls, from a dialog procedure and nothing else.

#include "dialog_template.h"
#include "resources/program_resources.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const std::vector<WORD> dialog = backend::BuildDialogTemplate(kMainDialog);
    return static_cast<int>(::DialogBoxIndirectParamA(
        instance, reinterpret_cast<LPCDLGTEMPLATEA>(dialog.data()), nullptr,
        [](HWND window, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(window, IDCANCEL);
                return TRUE;
            }
            return message == WM_INITDIALOG;
        },
        0));
}
