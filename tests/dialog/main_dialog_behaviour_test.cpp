// The shared dialog behaviour suite against the Qt backend, on the offscreen platform.

#include "dialog_behaviour_suite.h"
#include "dialog_driver.h"
#include "offered_ports.h"
#include "test_app.h"

#include <string>

namespace {

// Drives the shared behaviour suite through the Qt backend. Each Open replaces the previous app,
// dialog and driver with new ones whose port list offers only usablePorts.
class QtDialogKeyDriver final : public DialogKeyDriver {
public:
    void Open(const std::set<int>& usablePorts, const StoredSettings& stored) override
    {
        m_test = std::make_unique<TestApp>(std::make_unique<OfferedPorts>(usablePorts));
        // Only the stored values that are set are written, so a missing key leaves the dialog to
        // choose its own value.
        std::string settings = "[Settings]\n";
        if (stored.baud)
            settings += "Baud=" + std::to_string(*stored.baud) + "\n";
        if (stored.comPort)
            settings += "ComPort=" + std::to_string(*stored.comPort) + "\n";
        // Written before the dialog is created and opened, so that opening the dialog reads these
        // settings.
        m_test->root.Write("config/Korventa Systems/VDFlash.ini", settings);
        m_dialog = std::make_unique<CUpdaterDlg>(); // it loads its icon from the application
        m_driver = std::make_unique<DialogDriver>(*m_dialog);
        ASSERT_TRUE(m_driver->OpenAsMainWindow(m_test->app));
    }
    CUpdaterDlg& Dialog() override { return *m_dialog; }

    void Press(Key key) override
    {
        switch (key) {
        case Key::Tab: m_driver->Key(Qt::Key_Tab); break;
        // Qt reports Shift+Tab as Key_Backtab.
        case Key::ShiftTab: m_driver->Key(Qt::Key_Backtab); break;
        case Key::Up: m_driver->Key(Qt::Key_Up); break;
        case Key::Down: m_driver->Key(Qt::Key_Down); break;
        case Key::Enter: m_driver->Key(Qt::Key_Return); break;
        case Key::Escape: m_driver->Key(Qt::Key_Escape); break;
        }
    }
    void Click(int id) override { m_driver->Click(id); }
    // Closing the top-level window stands in for the close box.
    void ClickCloseBox() override { m_driver->Window()->close(); }

    int Focused() const override { return m_driver->Focused(); }
    bool Checked(int id) const override { return m_driver->Checked(id); }
    bool Enabled(int id) const override { return m_driver->Enabled(id); }
    // GetSafeHwnd is checked first, so a dialog whose window is gone counts as closed without
    // asking the widget.
    bool IsOpen() const override { return m_dialog->GetSafeHwnd() && m_driver->Window()->isVisible(); }
    std::size_t MessageBoxesShown() const override { return m_test->boxes->shown.size(); }

    // The window is a top-level widget: the window manager's menu is not the program's.
    bool HasSystemMenu() const override { return false; }
    // There is no system menu, so no command has any effect to report.
    std::vector<std::string> SystemCommand(unsigned) override { return {}; }

private:
    std::unique_ptr<TestApp> m_test;
    // Members are destroyed in reverse order: the driver goes first, then the dialog, then the app
    // it was built on.
    std::unique_ptr<CUpdaterDlg> m_dialog;
    std::unique_ptr<DialogDriver> m_driver;
};

std::unique_ptr<DialogKeyDriver> MakeQtDriver() { return std::make_unique<QtDialogKeyDriver>(); }

// The name generator gives the single instantiation a fixed name.
INSTANTIATE_TEST_SUITE_P(Qt, DialogBehaviour, ::testing::Values(&MakeQtDriver),
                         [](const auto&) { return "Offscreen"; });

} // namespace
