/*
 * Turns the host's run events and records into one-line JSON objects on the stream given at
 * construction, each flushed as soon as it is written so a reading program sees it as the run
 * goes. Found and Progress tag their line with the COM number the object was built with. Result
 * and Summary take the port from each RunRecord, and Port reports one scanned COM number. Result
 * and Summary both build their device object through DeviceOf, so a device that never answered
 * reads as null in both.
 */
#include "json_lines.h"

#include "flasher.h"
#include "models.h"

#include <nlohmann/json.hpp>

namespace flash {

namespace {

// Texts from a device or a file may hold any byte: what is not UTF-8 must not end the run.
void Write(std::ostream& out, const nlohmann::json& object)
{
    // Indent -1 keeps the whole object on one line, which the one-object-per-line format needs.
    // Non-ASCII text stays as UTF-8 instead of being escaped, and invalid bytes become the
    // replacement character instead of throwing.
    out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    // Flushed per line so a reader on a pipe gets each event at once, not when a buffer fills.
    out.flush();
}

} // namespace

void JsonLines::Found(const DeviceReport& device, Stage stage, std::uint32_t flashSize)
{
    // "firmware" is what the device booted when it was found, not what it will boot after the
    // update.
    Write(m_out, {{"event", "found"},
                  {"port", m_port},
                  {"model", device.model},
                  {"serial", device.serial},
                  {"stage", StageName(stage)},
                  {"firmware", device.before},
                  {"flash_bytes", flashSize}});
}

void JsonLines::Progress(const std::string& what, std::size_t done, std::size_t total, double seconds)
{
    // "image" is the label that Flasher::Progress passes, with its leading word cut off: "Writing
    // firmware" arrives as "firmware".
    Write(m_out, {{"event", "progress"}, {"port", m_port}, {"image", what}, {"done_bytes", done}, {"total_bytes", total}, {"seconds", seconds}});
}

namespace {

nlohmann::json DeviceOf(const RunRecord& record)
{
    // Null when the run never reached asking the device, or when none named itself, so a reader
    // can test this single field.
    if (!record.deviceAsked || record.device.model.empty())
        return nullptr;
    return {{"model", record.device.model},
            {"serial", record.device.serial},
            {"firmware_before", record.device.before},
            {"firmware_after", record.device.after}};
}

} // namespace

void JsonLines::Summary(const std::vector<RunRecord>& devices, int exitStatus)
{
    // Built as an explicit array so that an empty device list is written as [] rather than null.
    nlohmann::json each = nlohmann::json::array();
    for (const RunRecord& record : devices)
        each.push_back({{"port", record.port},
                        {"exit_status", record.exitStatus},
                        {"result", record.result},
                        {"device", DeviceOf(record)},
                        {"seconds", record.seconds}});
    Write(m_out, {{"event", "summary"}, {"exit_status", exitStatus}, {"devices", each}});
}

void JsonLines::Result(const RunRecord& record)
{
    const nlohmann::json device = DeviceOf(record);
    Write(m_out, {{"event", "result"},
                  {"exit_status", record.exitStatus},
                  {"result", record.result},
                  {"image", record.image},
                  {"image_version", record.imageVersion},
                  {"port", record.port},
                  {"port_device", record.portDevice},
                  {"baud", record.baud},
                  {"device", device},
                  {"frames_sent_again", record.device.framesSentAgain},
                  {"answers_waited_for_again", record.device.answersAwaitedAgain},
                  {"seconds", record.seconds},
                  {"clrfu", record.tool},
                  {"host", record.host},
                  {"user", record.user}});
}

void JsonLines::Port(const ScannedPort& port)
{
    // Stays null when nothing answered on the port, so "vandrel": null marks a port with no device
    // behind it.
    nlohmann::json vandrel = nullptr;
    if (port.ident)
        vandrel = {{"model", port.ident->model < kModelCount ? ModelName(port.ident->model) : std::string()},
                   {"model_number", port.ident->model},
                   {"stage", StageName(port.ident->stage)},
                   {"firmware", PrintableText(port.ident->runningVersion)},
                   {"serial", PrintableText(port.ident->serial)}};
    Write(m_out, {{"event", "port"},
                  {"port", port.number},
                  {"port_device", port.device},
                  {"error", port.error},
                  {"vandrel", vandrel}});
}

} // namespace flash
