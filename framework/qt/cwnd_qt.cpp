// The window operations of CWnd over the widget that stands for the window.

#include "dialog_host.h"
#include "framework/cwnd.h"
#include "framework/dispatch.h"
#include "framework/qt_bridge.h"
#include "icons.h"
#include "text_conversion.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

namespace {

QWidget* Widget(backend::NativeWindow* native) { return native ? native->widget.data() : nullptr; }

} // namespace

QWidget* WidgetOf(const CWnd& window) { return Widget(window.GetSafeHwnd()); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    // Moving, sizing and minimising are the window system's own; closing comes back here.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        return SendMessage(WM_CLOSE);
    // Every other message, and every other system command, gets 0 and no further action.
    return 0;
}

CMenu* CWnd::GetSystemMenu(bool) const
{
    // The toolkit gives an application no system menu to extend.
    return nullptr;
}

// Returns false when there is no window, otherwise whether the call was queued; the message later
// arrives through AfxCallWndProc like a sent one.
bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = Widget(m_hWnd);
    if (!widget)
        return false;
    // Queued on the widget, so it is dropped if the window is destroyed first.
    return QMetaObject::invokeMethod(
        widget, [this, message, wParam, lParam] { AfxCallWndProc(*this, message, wParam, lParam); },
        Qt::QueuedConnection);
}

void CWnd::SetWindowText(const char* text)
{
    QWidget* widget = Widget(m_hWnd);
    if (!widget)
        return;
    const QString converted = backend::FromProgramText(text);
    // A top-level window's text is its title. For controls, only buttons, labels, group boxes and
    // plain-text edits take text, edits with their own conversion; any other widget ignores it.
    if (widget->isWindow())
        widget->setWindowTitle(converted);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(converted);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(converted);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        box->setTitle(converted);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(backend::EditTextFromProgram(text));
}

CString CWnd::GetWindowText() const
{
    QWidget* widget = Widget(m_hWnd);
    if (!widget)
        return {};
    // Mirrors SetWindowText; other widget types and missing windows read as empty.
    if (widget->isWindow())
        return CString(backend::ToProgramText(widget->windowTitle()));
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return CString(backend::ToProgramText(button->text()));
    if (auto* label = qobject_cast<QLabel*>(widget))
        return CString(backend::ToProgramText(label->text()));
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return CString(backend::ToProgramText(box->title()));
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return CString(backend::EditTextToProgram(edit->toPlainText()));
    return {};
}

bool CWnd::ShowWindow(int command)
{
    QWidget* widget = Widget(m_hWnd);
    if (!widget)
        return false;
    // Returns the previous visibility; any command other than SW_HIDE, such as SW_SHOW, shows the
    // window.
    const bool wasVisible = widget->isVisible();
    widget->setVisible(command != SW_HIDE);
    return wasVisible;
}

bool CWnd::IsWindowVisible() const
{
    QWidget* widget = Widget(m_hWnd);
    return widget && widget->isVisible();
}

bool CWnd::EnableWindow(bool enable)
{
    QWidget* widget = Widget(m_hWnd);
    if (!widget)
        return false;
    // Returns true when the window was disabled before the call.
    const bool wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable);
    return wasDisabled;
}

bool CWnd::IsWindowEnabled() const
{
    QWidget* widget = Widget(m_hWnd);
    return widget && widget->isEnabled();
}

void CWnd::GetWindowRect(CRect* rect) const
{
    QWidget* widget = Widget(m_hWnd);
    if (!widget || !rect)
        return;
    // A child control gives the screen position of its origin, with no frame. The rect is right-
    // and bottom-exclusive: left 10 with width 100 gives right 110.
    const QRect frame = widget->isWindow() ? widget->frameGeometry()
                                           : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void CWnd::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    QWidget* widget = Widget(m_hWnd);
    if (!widget)
        return;
    if (widget->isWindow()) {
        // A top-level window is given its outer size, so the frame is taken off: an 816x639 frame
        // around an 800x600 client leaves 16x39 to subtract. Fixed-size windows, such as every
        // dialog Build sizes, only move.
        const QSize frameExtra = widget->frameGeometry().size() - widget->size();
        widget->move(x, y);
        if (widget->minimumSize() != widget->maximumSize())
            widget->resize(width - frameExtra.width(), height - frameExtra.height());
    } else {
        widget->setGeometry(x, y, width, height);
    }
    if (repaint)
        widget->update();
}

void CWnd::SetIcon(HICON icon, bool)
{
    // One icon carries both sizes; the window system picks the one it draws.
    if (QWidget* widget = Widget(m_hWnd))
        widget->setWindowIcon(backend::IconFromResource(icon));
}

void CWnd::SetToolTip(const char* text)
{
    if (QWidget* widget = Widget(m_hWnd))
        widget->setToolTip(backend::FromProgramText(text));
}

CWnd* CWnd::GetDlgItem(int id) const
{
    // Null for a window without a dialog host and for an id not in its template.
    return m_hWnd && m_hWnd->host ? m_hWnd->host->Control(id) : nullptr;
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    if (m_hWnd && m_hWnd->host)
        m_hWnd->host->CheckRadio(firstId, lastId, checkId);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    // 0 when there is no dialog host or no button in the range is checked.
    return m_hWnd && m_hWnd->host ? m_hWnd->host->CheckedRadio(firstId, lastId) : 0;
}

int GetSystemMetrics(int index)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the rect is empty, so both screen sizes read 0.
    const QRect area = screen ? screen->geometry() : QRect();
    switch (index) {
    case SM_CXSCREEN: return area.width();
    case SM_CYSCREEN: return area.height();
    case SM_CXICON:
    case SM_CYICON: return 32;
    default: return 0;
    }
}
