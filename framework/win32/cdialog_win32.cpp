// Creation, modal run and end of a dialog, by the system's dialog manager.

#include "dialog_host.h"
#include "framework/cdialog.h"

CDialog::CDialog(int templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

namespace {

// The owner's window; none for no owner, or one without a window yet.
HWND NativeOf(const CWnd* owner) { return owner && owner->GetSafeHwnd() ? owner->GetSafeHwnd()->hwnd : nullptr; }

} // namespace

bool CDialog::CreateHost(CWnd*, bool)
{
    const DialogTemplate* dialogTemplate = FindTemplate();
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
    if (!m_host->CreateModeless(NativeOf(OwnerOr(parent ? parent : m_pParentWnd)))) {
        DestroyWindow();
        return false;
    }
    return true;
}

int CDialog::DoModal()
{
    if (!CreateHost(nullptr, true))
        return -1;
    const INT_PTR result = m_host->RunModal(NativeOf(OwnerOr(m_pParentWnd)));
    DestroyWindow();
    m_nModalResult = static_cast<int>(result);
    return m_nModalResult;
}

void CDialog::EndHost(int result)
{
    if (m_host)
        m_host->End(result);
}

void CDialog::DestroyWindow()
{
    m_hWnd = nullptr;
    m_host.reset();
}
