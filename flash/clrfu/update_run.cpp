/*
 * Prepares and runs updates. PrepareUpdate loads the firmware image and both loaders, reads the
 * maker's keys and any added keys, and requires every image to be authentic before any port is
 * touched. UpdateDevice checks a port claim and runs a Flasher over its line, copying the
 * flasher's report into the record. RunUpdate chains these for a single port. Every refusal goes
 * through Refuse, so the message reaches both the errors stream and record.result.
 */
#include "update_run.h"

#include "image_file.h"
#include "key_file.h"
#include "port_claim.h"
#include "signature_block.h"

#include <filesystem>

namespace {

// Says what is wrong with a file, both to the user and into the record.
int Refuse(int code, const std::string& message, std::ostream& errors, flash::RunRecord& record)
{
    // Refuse prints the message and stores the same text as the record's result, then returns the
    // code so a caller can return it directly.
    errors << "clRFU: " << message << "\n";
    errors.flush();
    record.result = message;
    return code;
}

std::string ImageText(flash::ImageKind kind, const std::string& path)
{
    // The firmware gets "the firmware image" rather than KindText's "a firmware image"; a cold
    // loader at cl.bin reads "the cold loader cl.bin".
    return (kind == flash::ImageKind::Firmware ? "the firmware image" : flash::KindText(kind)) + std::string(" ") + path;
}

bool LoadImage(const std::string& path, flash::ImageKind kind, flash::Image& image, std::ostream& errors,
               flash::RunRecord& record)
{
    std::string error;
    if (flash::LoadImageFile(path, kind, image, error))
        return true;
    // The returned code is dropped here; the caller returns kBadFile itself.
    Refuse(flash::kBadFile, ImageText(kind, path) + " " + error + "; nothing was written", errors, record);
    return false;
}

// The maker's keys, and those the command line adds; false with the run's error told.
bool LoadTrust(const FlashOptions& options, flash::TrustedKeys& trusted, std::ostream& errors, flash::RunRecord& record)
{
    // Keys from every file collect in one list.
    std::vector<std::string> keys;
    std::string error;
    // No maker-keys at all trusts no maker: every image is then signed by an unknown key.
    if (!options.makerKeys.empty() && std::filesystem::exists(options.makerKeys) &&
        !flash::ReadPublicKeyFile(options.makerKeys, keys, error)) {
        Refuse(flash::kBadFile, "the maker's keys cannot be read: " + error + "; nothing was written", errors, record);
        return false;
    }
    // Unlike maker-keys, a --trust file that cannot be read, or is missing, ends the run.
    for (const std::string& file : options.trustFiles)
        if (!flash::ReadPublicKeyFile(file, keys, error)) {
            Refuse(flash::kBadFile, "--trust: " + error + "; nothing was written", errors, record);
            return false;
        }
    // Keys are added only after every file has been read, so a failure leaves trusted empty.
    for (const std::string& key : keys)
        trusted.Add(key);
    return true;
}

// Nothing that the maker's keys do not vouch for is ever sent.
bool IsAuthentic(const flash::TrustedKeys& trusted, const flash::Image& image, const std::string& path,
                 std::ostream& errors, flash::RunRecord& record)
{
    const flash::Authenticity verdict = flash::CheckImage(trusted, image);
    if (verdict == flash::Authenticity::Genuine)
        return true;
    // When no key at all is trusted, the message adds why any image fails.
    Refuse(flash::kBadFile,
           ImageText(image.header.kind, path) + " is not authentic: " + flash::AuthenticityText(verdict) +
               (trusted.Count() == 0 ? " (clRFU trusts no key: there is no maker-keys beside it)" : "") +
               "; nothing was written",
           errors, record);
    return false;
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    // If the path cannot be made absolute, it is kept as given.
    return failed ? path : absolute.string();
}

} // namespace

int PrepareUpdate(const FlashOptions& options, flash::FlashJob& job, std::ostream& out, std::ostream& errors,
                  flash::RunRecord& record)
{
    // The record keeps the absolute path, while the job and the messages keep the path as typed.
    record.image = AbsolutePath(options.image);
    job.imageName = options.image;
    job.verify = options.verify;
    job.compress = options.compress;
    // The firmware loads first, so the model and version reach the record only once it has been
    // read.
    if (!LoadImage(options.image, flash::ImageKind::Firmware, job.firmware, errors, record))
        return flash::kBadFile;
    record.imageModel = flash::ModelName(job.firmware.header.model);
    record.imageVersion = flash::PrintableText(job.firmware.header.version);
    // Short-circuits: the pilot loader is not read if the cold loader fails.
    if (!LoadImage(options.coldLoader, flash::ImageKind::ColdLoader, job.coldLoader, errors, record) ||
        !LoadImage(options.pilotLoader, flash::ImageKind::PilotLoader, job.pilotLoader, errors, record))
        return flash::kBadFile;
    flash::TrustedKeys trusted;
    // Authenticity is judged only after all three files load, in the order firmware, cold loader,
    // pilot loader; only the first failure is reported.
    if (!LoadTrust(options, trusted, errors, record) || !IsAuthentic(trusted, job.firmware, options.image, errors, record) ||
        !IsAuthentic(trusted, job.coldLoader, options.coldLoader, errors, record) ||
        !IsAuthentic(trusted, job.pilotLoader, options.pilotLoader, errors, record))
        return flash::kBadFile;
    out << "Image " << options.image << ": " << record.imageModel << " firmware " << record.imageVersion << ", "
        << job.firmware.payload.size() << " bytes\n";
    return flash::kSuccess;
}

int UpdateDevice(PortRate port, const flash::PortClaim& claim, flash::FlashJob job, const flash::Clock& clock,
                 const std::function<bool()>& stopRequested, std::ostream& out, std::ostream& errors,
                 flash::RunEvents& events, flash::RunRecord& record)
{
    // Port and rate go into the record before any refusal, so even an unusable port is named in
    // the log.
    record.port = port.port;
    record.baud = port.baud;
    // Sets the rate on this call's own copy of the job.
    job.baud = port.baud;
    const std::string portName = "COM" + std::to_string(port.port);
    record.portDevice = claim.device;
    // An empty device means the COM number maps to no device; the claim's error says why.
    if (claim.device.empty())
        return Refuse(flash::kPortUnusable, portName + " " + claim.error, errors, record);
    // The device exists but its line could not be opened.
    if (!claim.line)
        return Refuse(flash::kPortUnusable, portName + " (" + claim.device + ") cannot be used: " + claim.error, errors, record);
    out << "Port " << portName << " (" << claim.device << ") at " << port.baud << " bit/s, 8N1\n";

    // Set only once both checks pass, so a record shows whether the device itself was reached.
    record.deviceAsked = true;
    // The flasher works through *claim.line, so the claim must stay alive until Run returns.
    flash::Flasher flasher(*claim.line, clock, out, errors, stopRequested);
    flasher.TellEvents(events);
    const int result = flasher.Run(job);
    record.device = flasher.Report();
    // The run's result is the text of the flasher's own report.
    record.result = record.device.result;
    return result;
}

int RunUpdate(const FlashOptions& options, const flash::Clock& clock, std::ostream& out, std::ostream& errors,
              flash::RunEvents& events, flash::RunRecord& record)
{
    // From its start, a stop request ends the run with its record, never the process.
    const std::function<bool()> stopRequested = flash::CatchStopRequests();
    // Port and rate are recorded first, so a preparation failure still names the port.
    record.port = options.port;
    record.baud = options.baud;
    flash::FlashJob job;
    if (const int prepared = PrepareUpdate(options, job, out, errors, record); prepared != flash::kSuccess)
        return prepared;
    // The port is claimed only after preparation succeeds, so a bad or inauthentic file never
    // opens it.
    const flash::PortClaim claim = flash::ClaimPort(options.port, options.baud);
    return UpdateDevice({options.port, options.baud}, claim, std::move(job), clock, stopRequested, out, errors, events,
                        record);
}
