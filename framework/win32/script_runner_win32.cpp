// Scripts run by the system's command interpreter, which the system starts for a batch
// file in a console window of its own.

#include "framework/command_interpreter_runner.h"
#include "system/win32_owner.h"

namespace {

class ScriptProcess final : public CProcess {
public:
    ScriptProcess(HANDLE process, HANDLE thread) : m_thread(thread), m_process(process) {}
    void Wait() override { ::WaitForSingleObject(m_process.Get(), INFINITE); }

private:
    // Members go in reverse order: the process handle is closed first, then the thread's.
    sys::UniqueHandle m_thread;
    sys::UniqueHandle m_process;
};

class CommandInterpreterRunner final : public ScriptRunner {
public:
    std::unique_ptr<CProcess> StartScript(const char* scriptName, unsigned& errorCode) override
    {
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started {};
        if (!::CreateProcessA(scriptName, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
            errorCode = ::GetLastError();
            return nullptr;
        }
        return std::make_unique<ScriptProcess>(started.hProcess, started.hThread);
    }
};

} // namespace

std::unique_ptr<ScriptRunner> MakeCommandInterpreterRunner() { return std::make_unique<CommandInterpreterRunner>(); }
