#pragma once
// What the console window asks its user, apart from the script's own pause: whether to
// stop a running update by closing, where to save the output, and that saving failed.
// Every question is answered later, through its callback, while output goes on.

#include <functional>
#include <memory>
#include <string>

class QWidget;

class ConsolePrompts {
public:
    virtual ~ConsolePrompts() = default;
    // stop: the user chose to close the window and stop what runs.
    virtual void AskToStopRunningUpdate(std::function<void(bool stop)> answer) = 0;
    // Takes the question back, if it is still open, as if it had never been asked: its
    // answer is not called.
    virtual void WithdrawStopQuestion() = 0;
    // path: the file chosen; not called when the user cancels.
    virtual void ChooseOutputFile(std::function<void(const std::string& path)> chosen) = 0;
    virtual void ReportSaveFailure(const std::string& text) = 0;
};

// Dialogs of the window, modal to it alone.
std::unique_ptr<ConsolePrompts> MakeWindowPrompts(QWidget& window);
