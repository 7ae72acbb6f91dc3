// The shared dialog behaviour suite against the Win32 backend: every key goes through the
// system's dialog manager, as the modal loop hands it over.

#include "dialog_behaviour_suite.h"
#include "dialog_keys.h"
#include "framework/win32_bridge.h"
#include "offered_ports.h"
#include "open_dialog.h"
#include "win32_test_app.h"

namespace {

// Notes the caption of each window that becomes active, other than the dialog's own, and
// ends it with OK; a hook of this thread, as the modal run is.
class ActivationWatch {
public:
    explicit ActivationWatch(HWND dialog) : m_dialog(dialog)
    {
        s_watch = this;
        m_hook = ::SetWindowsHookExA(WH_CBT, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~ActivationWatch()
    {
        ::UnhookWindowsHookEx(m_hook);
        s_watch = nullptr;
    }
    ActivationWatch(const ActivationWatch&) = delete;
    ActivationWatch& operator=(const ActivationWatch&) = delete;
    std::vector<std::string> captions;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE && s_watch && reinterpret_cast<HWND>(wParam) != s_watch->m_dialog) {
            HWND activated = reinterpret_cast<HWND>(wParam);
            s_watch->captions.push_back(TextOf(activated));
            ::PostMessageA(activated, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline ActivationWatch* s_watch = nullptr;
    HWND m_dialog;
    HHOOK m_hook = nullptr;
};

class Win32DialogKeyDriver final : public DialogKeyDriver {
public:
    void Open(const std::set<int>& usablePorts, const StoredSettings& stored) override
    {
        m_test = std::make_unique<Win32TestApp>(std::make_unique<OfferedPorts>(usablePorts));
        if (stored.baud)
            StoreSetting("Baud", static_cast<DWORD>(*stored.baud));
        if (stored.comPort)
            StoreSetting("ComPort", static_cast<DWORD>(*stored.comPort));
        m_dialog = std::make_unique<CUpdaterDlg>(); // it loads its icon from the application
        m_test->app.m_pMainWnd = m_dialog.get();
        m_hwnd = OpenDialog(*m_dialog);
    }
    CUpdaterDlg& Dialog() override { return *m_dialog; }

    void Press(Key key) override
    {
        switch (key) {
        case Key::Tab: PressKey(m_hwnd, VK_TAB); break;
        case Key::ShiftTab: PressWithShift(VK_TAB); break;
        case Key::Up: PressKey(m_hwnd, VK_UP); break;
        case Key::Down: PressKey(m_hwnd, VK_DOWN); break;
        case Key::Enter: PressKey(m_hwnd, VK_RETURN); break;
        case Key::Escape: PressKey(m_hwnd, VK_ESCAPE); break;
        }
    }
    // A button clicked by BM_CLICK takes the focus, as under the mouse.
    void Click(int id) override
    {
        ::SendMessageA(::GetDlgItem(m_hwnd, id), BM_CLICK, 0, 0);
        Pump(m_hwnd);
    }
    void ClickCloseBox() override
    {
        ::SendMessageA(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        Pump(m_hwnd);
    }

    int Focused() const override { return FocusedId(); }
    bool Checked(int id) const override { return ::IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED; }
    bool Enabled(int id) const override { return ::IsWindowEnabled(::GetDlgItem(m_hwnd, id)) != FALSE; }
    bool IsOpen() const override { return ::IsWindow(m_hwnd) && ::IsWindowVisible(m_hwnd); }
    std::size_t MessageBoxesShown() const override { return m_test->boxes->shown.size(); }

    bool HasSystemMenu() const override { return true; }
    std::vector<std::string> SystemCommand(unsigned command) override
    {
        ActivationWatch watch(m_hwnd);
        ::PostMessageA(m_hwnd, WM_SYSCOMMAND, command, 0);
        Pump(m_hwnd);
        return watch.captions;
    }

private:
    // The dialog manager reads Shift from the thread's keyboard state.
    void PressWithShift(WPARAM key)
    {
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        state[VK_SHIFT] |= 0x80;
        ::SetKeyboardState(state);
        PressKey(m_hwnd, key);
        state[VK_SHIFT] &= static_cast<BYTE>(~0x80);
        ::SetKeyboardState(state);
    }

    std::unique_ptr<Win32TestApp> m_test;
    std::unique_ptr<CUpdaterDlg> m_dialog;
    HWND m_hwnd = nullptr;
};

std::unique_ptr<DialogKeyDriver> MakeWin32Driver() { return std::make_unique<Win32DialogKeyDriver>(); }

INSTANTIATE_TEST_SUITE_P(Win32, DialogBehaviour, ::testing::Values(&MakeWin32Driver),
                         [](const auto&) { return "Wine"; });
INSTANTIATE_TEST_SUITE_P(Win32, DialogSystemMenuBehaviour, ::testing::Values(&MakeWin32Driver),
                         [](const auto&) { return "Wine"; });

} // namespace
