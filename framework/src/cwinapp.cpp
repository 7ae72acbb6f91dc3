/*
 * Keeps the current application object, set by the CWinApp constructor and cleared by its
 * destructor, and runs it. RunTheApplication calls InitInstance, then the message loop Run only if
 * that succeeded, and then ExitInstance, whose value becomes the exit code. Message boxes and
 * string loading reach the application through AfxGetApp.
 */
#include "framework/cwinapp.h"

#include "application_run.h"

#include "framework/cwnd.h"

#include <filesystem>

namespace {

CWinApp* g_currentApp = nullptr;

CString AppNameFromPath(const std::string& executablePath)
{
    return CString(std::filesystem::path(executablePath).stem().string());
}

} // namespace

CWinApp::CWinApp(const ResourceSet& resources, AppEnvironment environment, AppServices services)
    : m_resources(resources),
      m_environment(std::move(environment)),
      m_services(std::move(services)),
      m_strAppName(AppNameFromPath(m_environment.executablePath))
{
    // The latest constructed CWinApp becomes current.
    g_currentApp = this;
}

CWinApp::~CWinApp()
{
    // Clears the pointer only if no later application has replaced it.
    if (g_currentApp == this)
        g_currentApp = nullptr;
}

CWinApp* AfxGetApp() { return g_currentApp; }

bool CWinApp::InitInstance() { return false; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetRegistryKey(const char* company) { m_strRegistryKey = company; }

int CWinApp::DoMessageBox(const char* text, UINT type) const
{
    // A plain OK box with no icon gets the exclamation icon.
    if ((type & MB_TYPEMASK) == MB_OK && (type & MB_ICONMASK) == 0)
        type |= MB_ICONEXCLAMATION;
    return m_services.messageBoxes->Show({m_pMainWnd, text, m_strAppName, type});
}

bool CString::LoadString(unsigned id)
{
    const CWinApp* app = AfxGetApp();
    const char* text = app ? app->Resources().FindString(static_cast<int>(id)) : nullptr;
    // With no application or no such string, the text becomes empty and false is returned.
    m_text = text ? text : "";
    return text != nullptr;
}

// Needs a current application, since AfxGetApp is dereferenced without a check.
int AfxMessageBox(const char* text, UINT type) { return AfxGetApp()->DoMessageBox(text, type); }

int RunTheApplication()
{
    CWinApp* app = AfxGetApp();
    // With no application object the exit code is 1.
    if (!app)
        return 1;
    if (app->InitInstance())
        app->Run();
    return app->ExitInstance();
}
