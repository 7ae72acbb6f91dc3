#pragma once
// A dialog built by the system's dialog manager from its template, so that Tab, the arrow
// keys in radio groups, Enter, Esc and the close box behave as in any dialog. Every
// message of the dialog window goes through the CDialog's message map; what the map
// leaves is the dialog manager's default processing.

#include "framework/cdialog.h"
#include "native_window.h"

#include <map>
#include <memory>
#include <vector>

namespace backend {

class DialogHost {
public:
    DialogHost(CDialog& dialog, const DialogTemplate& dialogTemplate);
    ~DialogHost(); // destroys a window that is still there
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    // A window of its own, shown only if the template says so; false if it cannot be made.
    bool CreateModeless(HWND owner);
    // Runs the dialog with the owner disabled until EndDialog; the end code, or -1 if
    // the window cannot be made.
    INT_PTR RunModal(HWND owner);
    void End(int result);

    NativeWindow& Native() { return m_native; }
    HWND Hwnd() const { return m_native.hwnd; }
    // The wrapper of a control of the dialog; null if there is no such control.
    CWnd* Control(int id);
    // The window's system menu; reverted to the system's own, and null, if revert.
    CMenu* SystemMenu(bool revert);

    // The tool tip of one of the dialog's controls; empty text removes it.
    void SetToolTip(HWND control, const char* text);
    // The host of a dialog window of this backend; null for any other window.
    static DialogHost* Of(HWND dialog);

    // The dialog manager's processing of a message that the message map left.
    LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND hwnd);
    void PaintIconic();

    CDialog& m_dialog;
    std::vector<WORD> m_template;
    NativeWindow m_native;
    WNDPROC m_defaultProc = nullptr;
    bool m_modal = false;
    struct ControlSlot {
        NativeWindow native;
        std::unique_ptr<CWnd> wrapper;
    };
    std::map<HWND, std::unique_ptr<ControlSlot>> m_controls;
    std::unique_ptr<CMenu> m_systemMenu;
    HWND m_toolTips = nullptr; // a child of the dialog's: it goes with the dialog
};

} // namespace backend
