#pragma once
// Windows runs scripts itself: the system starts its command interpreter on the script,
// in a console window of its own.

#include "framework/script_runner.h"

#include <memory>

std::unique_ptr<ScriptRunner> MakeCommandInterpreterRunner();
