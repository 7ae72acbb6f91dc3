#pragma once
// Where there is no command interpreter with console windows of its own, scripts run in
// the console host, a program of ours that shows its own window.

#include "framework/script_runner.h"

#include <memory>
#include <string>

// Runs scripts in the console host executable at consoleHostPath.
std::unique_ptr<ScriptRunner> MakeConsoleHostRunner(std::string consoleHostPath);
