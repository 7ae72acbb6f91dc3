#pragma once
// The application object for one Windows test: its program folder in a temporary folder,
// its settings in the registry of the test's Wine prefix (cleared before and after), the
// system's serial ports, and message boxes and scripts that record instead of showing and
// running.

#include "app/program_directory.h"
#include "app/updater_app.h"
#include "recording_message_boxes.h"
#include "recording_script_runner.h"
#include "temp_dir.h"

#include <memory>
#include <string>

inline constexpr char kSettingsKey[] = "software\\Korventa Systems\\VDFlash";

inline void ClearSettings() { ::RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey); }

// A value in the program's section, as an update run stores it.
inline void StoreSetting(const char* name, DWORD value)
{
    ::RegSetKeyValueA(HKEY_CURRENT_USER, "software\\Korventa Systems\\VDFlash\\Settings", name, REG_DWORD, &value,
                      sizeof value);
}

// The command line of a program started by its full path, in quotes.
inline std::string QuotedCommandLine(const std::string& path)
{
    std::string line(1, '"');
    line.append(path).push_back('"');
    return line;
}

struct Win32TestApp {
    TempDir root;
    std::shared_ptr<RecordingMessageBoxes::Log> boxes = std::make_shared<RecordingMessageBoxes::Log>();
    std::shared_ptr<RecordingScriptRunner::Log> scripts = std::make_shared<RecordingScriptRunner::Log>();
    CUpdaterApp app;

    // The system's serial ports, or ports that stand in for them.
    explicit Win32TestApp(std::unique_ptr<ComPorts> ports = MakeSystemComPorts(std::string()))
        : app({root / "program\\VDFlash.exe", std::string(),
               {LaunchCommand::Form::CommandLine, QuotedCommandLine(root / "program\\VDFlash.exe")}},
              {std::make_unique<RecordingMessageBoxes>(boxes), std::move(ports),
               std::make_unique<RecordingScriptRunner>(scripts)})
    {
        ClearSettings();
        root.Write("program\\bin\\Version.txt", "1.06\r\n");
        app.SetRegistryKey(kCompanyKey);
        app.m_strProgramDir = LaunchProgramDir();
    }
    ~Win32TestApp() { ClearSettings(); }
    Win32TestApp(const Win32TestApp&) = delete;
    Win32TestApp& operator=(const Win32TestApp&) = delete;
};
