#pragma once
// The main dialog as its user meets it, on whichever backend builds it: the keyboard, the
// mouse, the close box and the system menu, and a look at focus and radio buttons. The
// behaviour suite speaks to each backend through this alone.

#include "selection/updater_dlg.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What an earlier run left in the program's settings.
struct StoredSettings {
    std::optional<int> baud;
    std::optional<int> comPort;
};

class DialogKeyDriver {
public:
    enum class Key { Tab, ShiftTab, Up, Down, Enter, Escape };

    virtual ~DialogKeyDriver() = default;

    // Creates the main dialog as the application's main window with exactly these COM
    // numbers usable, shows it in front and lets what it posted while starting run.
    virtual void Open(const std::set<int>& usablePorts, const StoredSettings& stored) = 0;
    virtual CUpdaterDlg& Dialog() = 0;

    // A key pressed and released on the control with the focus.
    virtual void Press(Key key) = 0;
    // A left click on the control, as the mouse makes it.
    virtual void Click(int id) = 0;
    // What the window system does when the user clicks the title bar's close box.
    virtual void ClickCloseBox() = 0;

    virtual int Focused() const = 0;
    virtual bool Checked(int id) const = 0;
    virtual bool Enabled(int id) const = 0;
    virtual bool IsOpen() const = 0;
    // The message boxes shown so far.
    virtual std::size_t MessageBoxesShown() const = 0;

    // Whether the window has a system menu; only then do the calls below apply.
    virtual bool HasSystemMenu() const = 0;
    // Sends the system command and returns the captions of the windows it opened, each
    // of which the driver closes again at once.
    virtual std::vector<std::string> SystemCommand(unsigned command) = 0;
};

using DialogKeyDriverFactory = std::unique_ptr<DialogKeyDriver> (*)();
