// Creation, modal run and end of a dialog, by the system's dialog manager.

#include "dialog_host.h"
#include "framework/cdialog.h"
#include "framework/cwinapp.h"

CDialog::CDialog(int templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

namespace {

// A dialog without an owner of its own is owned by the application's main window.
HWND OwnerFor(const CDialog& dialog, CWnd* owner)
{
    const CWinApp* app = AfxGetApp();
    if (!owner && app && app->m_pMainWnd != &dialog)
        owner = app->m_pMainWnd;
    return owner && owner->GetSafeHwnd() ? owner->GetSafeHwnd()->hwnd : nullptr;
}

} // namespace

bool CDialog::CreateHost(CWnd*, bool)
{
    const CWinApp* app = AfxGetApp();
    const DialogTemplate* dialogTemplate = app ? app->Resources().FindDialog(m_nIDTemplate) : nullptr;
    if (!dialogTemplate)
        return false;
    m_host = std::make_unique<backend::DialogHost>(*this, *dialogTemplate);
    m_hWnd = &m_host->Native();
    m_nModalResult = -1;
    return true;
}

bool CDialog::Create(CWnd* parent)
{
    if (!CreateHost(nullptr, false))
        return false;
    if (!m_host->CreateModeless(OwnerFor(*this, parent ? parent : m_pParentWnd))) {
        DestroyWindow();
        return false;
    }
    return true;
}

int CDialog::DoModal()
{
    if (!CreateHost(nullptr, true))
        return -1;
    const INT_PTR result = m_host->RunModal(OwnerFor(*this, m_pParentWnd));
    DestroyWindow();
    m_nModalResult = static_cast<int>(result);
    return m_nModalResult;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (m_host)
        m_host->End(result);
}

void CDialog::DestroyWindow()
{
    m_hWnd = nullptr;
    m_host.reset();
}
