/*
 * Keeps one descriptor per path in a process-wide map under a mutex; a new hold for a path
 * replaces the old entry, and releasing erases it.
 */
#include "held_files.h"

#include <map>
#include <mutex>

namespace {

struct HeldFiles {
    std::mutex lock;
    std::map<std::string, sys::UniqueFd> holds;
};

HeldFiles& Held()
{
    static HeldFiles held;
    return held;
}

} // namespace

void KeepFileHeld(const std::string& path, sys::UniqueFd hold)
{
    HeldFiles& held = Held();
    const std::lock_guard guard(held.lock);
    held.holds[path] = std::move(hold);
}

void ReleaseHeldFile(const std::string& path)
{
    HeldFiles& held = Held();
    const std::lock_guard guard(held.lock);
    held.holds.erase(path);
}
