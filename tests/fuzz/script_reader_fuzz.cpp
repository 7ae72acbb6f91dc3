// The console host's script reader, on any bytes: one step for every line, a command line
// always names a program, and nothing a step holds comes from outside its own line.

#include "script_steps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    const std::vector<ScriptStep> steps = ParseScript(script);
    const auto lines = static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n')) +
                       (script.empty() || script.back() == '\n' ? 0 : 1);
    if (steps.size() != lines)
        std::abort();
    for (const ScriptStep& step : steps) {
        if (step.line.find('\n') != std::string::npos || (!step.line.empty() && step.line.back() == '\r'))
            std::abort();
        if (step.kind == ScriptStep::Kind::Run && (step.words.empty() || step.line.find(step.text) == std::string::npos))
            std::abort();
        if (step.kind == ScriptStep::Kind::Print && step.line.find(step.text) == std::string::npos)
            std::abort();
        std::size_t wordBytes = 0;
        for (const std::string& word : step.words)
            wordBytes += word.size();
        if (wordBytes > step.line.size())
            std::abort();
    }
    return 0;
}
