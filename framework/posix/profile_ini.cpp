// The per-user profile where there is no registry: one INI file per application below
// the company's folder of the user's configuration folder.

#include "framework/cwinapp.h"
#include "framework/ini_profile.h"

#include <filesystem>
#include <optional>

namespace {

std::optional<IniProfile> ProfileOf(const CWinApp& app, const CString& company)
{
    if (company.IsEmpty())
        return std::nullopt;
    const std::filesystem::path file =
        std::filesystem::path(app.Environment().configHome) / company.Str() / (app.GetAppName().Str() + ".ini");
    return IniProfile(file.string());
}

} // namespace

int CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    const std::optional<IniProfile> profile = ProfileOf(*this, m_strRegistryKey);
    return profile ? profile->ReadInt(section, entry, defaultValue) : defaultValue;
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const
{
    const std::optional<IniProfile> profile = ProfileOf(*this, m_strRegistryKey);
    return profile && profile->WriteInt(section, entry, value);
}
