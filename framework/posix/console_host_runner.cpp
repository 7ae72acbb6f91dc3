/*
 * Runs each script by starting the console host as a child process, with the script's name as its
 * only argument. The returned handle waits on that child. A name that is not a regular file is
 * refused with ENOENT before any process starts.
 */
#include "framework/console_host_runner.h"

#include "system/child_process.h"

#include <cerrno>
#include <filesystem>

namespace {

class ConsoleHostProcess final : public CProcess {
public:
    explicit ConsoleHostProcess(sys::ChildProcess child) : m_child(std::move(child)) {}
    // Waits for the console host process, which stands for the script it runs.
    void Wait() override { m_child.Wait(); }

private:
    sys::ChildProcess m_child;
};

class ConsoleHostRunner final : public ScriptRunner {
public:
    explicit ConsoleHostRunner(std::string hostPath) : m_hostPath(std::move(hostPath)) {}

    std::unique_ptr<CProcess> StartScript(const char* scriptName, unsigned& errorCode) override
    {
        std::error_code missing;
        // A directory, a missing name and a filesystem error caught in missing all read as not a
        // regular file.
        if (!std::filesystem::is_regular_file(scriptName, missing)) {
            errorCode = ENOENT; // as the system reports a script that is not there
            return nullptr;
        }
        int error = 0;
        // Start reports failure through error instead of throwing, so the child is used only while
        // error stays 0.
        sys::ChildProcess child = sys::ChildProcess::Start(m_hostPath, {scriptName}, error);
        if (error != 0) {
            errorCode = static_cast<unsigned>(error);
            return nullptr;
        }
        return std::make_unique<ConsoleHostProcess>(std::move(child));
    }

private:
    std::string m_hostPath;
};

} // namespace

std::unique_ptr<ScriptRunner> MakeConsoleHostRunner(std::string consoleHostPath)
{
    return std::make_unique<ConsoleHostRunner>(std::move(consoleHostPath));
}
