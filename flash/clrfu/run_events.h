#pragma once
// What a run tells a program that reads its course, beside what it prints for people:
// the device found, and the image's progress.

#include "protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace flash {

struct DeviceReport;

class RunEvents {
public:
    virtual ~RunEvents() = default;
    virtual void Found(const DeviceReport& device, Stage stage, std::uint32_t flashSize) = 0;
    // what: the image's name; seconds since its first data frame.
    virtual void Progress(const std::string& what, std::size_t done, std::size_t total, double seconds) = 0;
};

// For a run that only people watch.
class NoRunEvents final : public RunEvents {
public:
    void Found(const DeviceReport&, Stage, std::uint32_t) override {}
    void Progress(const std::string&, std::size_t, std::size_t, double) override {}
};

} // namespace flash
