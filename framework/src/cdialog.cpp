#include "framework/cdialog.h"

#include "framework/cwinapp.h"

// What every backend shares: the template, the owner, the end code and the commands that
// end a dialog. The backends build, run and end the window, and own its host (so the
// constructor and destructor are theirs, where the host's type is complete).

const DialogTemplate* CDialog::FindTemplate() const
{
    const CWinApp* app = AfxGetApp();
    return app ? app->Resources().FindDialog(m_nIDTemplate) : nullptr;
}

CWnd* CDialog::OwnerOr(CWnd* owner) const
{
    const CWinApp* app = AfxGetApp();
    if (!owner && app && app->m_pMainWnd != this)
        return app->m_pMainWnd;
    return owner;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    EndHost(result);
}

bool CDialog::OnInitDialog() { return true; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return false;
    switch (static_cast<int>(LOWORD(wParam))) {
    case IDOK: OnOK(); return true;
    case IDCANCEL: OnCancel(); return true;
    default: return false;
    }
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog() ? 1 : 0;
    case WM_CLOSE: return SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
