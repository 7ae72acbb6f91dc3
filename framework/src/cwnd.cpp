/*
 * Dispatches a window's messages through its message map chain, derived maps before their bases,
 * then to OnCommand for WM_COMMAND, then to default processing.
 */
#include "framework/cwnd.h"

#include "framework/cwinapp.h"
#include "framework/dispatch.h"

CWnd::~CWnd() = default;

const MessageMap* CWnd::GetThisMessageMap()
{
    // The root map has no base and no entries, which ends the chain walk.
    static const MessageMap map{nullptr, {}};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return AfxCallWndProc(*this, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first matching entry in the most derived map wins, and its result is returned.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const MessageMapEntry& entry : map->entries)
            if (entry.Matches(message, wParam))
                return entry.handler(*this, wParam, lParam);
    // A WM_COMMAND that OnCommand takes returns 0 without default processing.
    if (message == WM_COMMAND && OnCommand(wParam, lParam))
        return 0;
    return DefWindowProc(message, wParam, lParam);
}

bool CWnd::OnCommand(WPARAM, LPARAM) { return false; }

int CWnd::MessageBox(const char* text, const char* caption, UINT type) const
{
    return AfxGetApp()->Boxes().Show({this, text, caption, type});
}
