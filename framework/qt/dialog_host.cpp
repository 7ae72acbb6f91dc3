/*
 * Turns a dialog template into widgets on a DialogWindow and gives them the keyboard behaviour of
 * template dialogs. DialogHost's constructor builds every control once, in template order, into
 * m_controls. It numbers the WS_GROUP runs and gives each run of radios its own QButtonGroup, and
 * Tab order, radio arrows and Enter all follow from that order and those numbers. DialogWindow
 * catches keys, close and focus-chain requests, its own and by event filter those of every
 * control, and hands them to the host, which turns them into WM_COMMAND or WM_SYSCOMMAND calls on
 * the CDialog. RunModal spins a local event loop that End leaves.
 */
#include "dialog_host.h"

#include "framework/dialog_units.h"
#include "framework/dispatch.h"
#include "icons.h"
#include "text_conversion.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>

namespace backend {

namespace {

// Only BS_AUTORADIOBUTTON counts as a radio here, the one button type MakeWidget builds as a
// QRadioButton.
bool IsRadio(const ControlTemplate& source)
{
    return source.controlClass == ControlClass::Button && (source.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool IsPushButton(const ControlTemplate& source)
{
    const UINT type = source.style & BS_TYPEMASK;
    return source.controlClass == ControlClass::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsReturn(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// The horizontal advance of the 52 Latin letters goes to AverageCharWidth and the font's line
// height is used as it is; both feed DialogUnitsToPixelsX and DialogUnitsToPixelsY.
DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    return {AverageCharWidth(metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))),
            metrics.height()};
}

// Example: with no owner, WS_SYSMENU and WS_CAPTION|WS_MINIMIZEBOX, the window is a Qt::Window
// with close and minimise buttons; with an owner and no WS_EX_APPWINDOW it is a Qt::Dialog.
// CustomizeWindowHint turns off the default title buttons, so only those added here appear.
Qt::WindowFlags FlagsFor(const DialogTemplate& dialogTemplate, bool hasOwner)
{
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags |= (dialogTemplate.exStyle & WS_EX_APPWINDOW) != 0 || !hasOwner ? Qt::Window : Qt::Dialog;
    if ((dialogTemplate.style & WS_SYSMENU) != 0)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((dialogTemplate.style & WS_MINIMIZEBOX) != 0 && (dialogTemplate.style & WS_CAPTION) != 0)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

} // namespace

DialogWindow::DialogWindow(DialogHost& host, QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner, flags), m_host(host)
{
}

// Esc without modifiers becomes the IDCANCEL command, which CDialog::OnCommand turns into
// OnCancel. Return and Enter go through PressEnter. Other keys take the plain QWidget path, which
// skips QDialog's own Esc and default-button handling.
void DialogWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        m_host.DeliverCommand(IDCANCEL);
    else if (IsReturn(*event))
        m_host.PressEnter();
    else
        QWidget::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // The dialog decides by its own Cancel handling whether and when it ends.
    event->ignore();
    // The request travels as WM_SYSCOMMAND SC_CLOSE, which CWnd::DefWindowProc turns into WM_CLOSE
    // and CDialog::DefWindowProc into the IDCANCEL command.
    m_host.DeliverClose();
}

// Takes over Tab and Shift+Tab for the whole dialog; returning true tells the toolkit the move is
// done, so its own focus chain is not walked.
bool DialogWindow::focusNextPrevChild(bool next)
{
    m_host.MoveTab(next);
    return true;
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Build installs this filter on every control. Returning true swallows the key, and false
    // leaves it to the control.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Arrow keys on a radio button move and check within its template group instead of going to
    // the toolkit's own arrow handling.
    if (qobject_cast<QRadioButton*>(widget)) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left: return m_host.MoveInGroup(widget, false);
        case Qt::Key_Down:
        case Qt::Key_Right: return m_host.MoveInGroup(widget, true);
        default: break;
        }
    }
    if (qobject_cast<QPlainTextEdit*>(widget) && IsReturn(*key)) {
        // A multi-line box that does not want Return leaves it to the dialog.
        m_host.PressEnter();
        return true;
    }
    return false;
}

DialogHost::DialogHost(CDialog& dialog, const DialogTemplate& dialogTemplate, const ResourceSet& resources,
                       QWidget* owner, bool modal)
    : m_dialog(dialog)
{
    m_window = std::make_unique<DialogWindow>(*this, owner, FlagsFor(dialogTemplate, owner != nullptr));
    m_native.widget = m_window.get();
    // With host set, CWnd::GetDlgItem and the radio helpers reach this object through the dialog's
    // m_hWnd.
    m_native.host = this;
    // Application-modal blocks input to every other window while RunModal's loop runs.
    if (modal)
        m_window->setWindowModality(Qt::ApplicationModal);
    Build(dialogTemplate, resources);
}

DialogHost::~DialogHost()
{
    // A host destroyed while RunModal's loop is running makes that loop exit. Members are
    // destroyed in reverse declaration order, so the control widgets go before the window that
    // parents them.
    if (m_loop)
        m_loop->exit();
}

void DialogHost::Build(const DialogTemplate& dialogTemplate, const ResourceSet& resources)
{
    QFont font(QString::fromLatin1(dialogTemplate.fontName));
    font.setPointSize(dialogTemplate.pointSize);
    m_window->setFont(font);
    m_window->setWindowTitle(FromProgramText(dialogTemplate.caption));
    const DialogBaseUnits base = BaseUnitsOf(font);
    // The size is fixed from the template's dialog units, so CWnd::MoveWindow only moves this
    // window and never resizes it.
    m_window->setFixedSize(DialogUnitsToPixelsX(dialogTemplate.cx, base), DialogUnitsToPixelsY(dialogTemplate.cy, base));

    int group = 0;
    QButtonGroup* radios = nullptr;
    for (const ControlTemplate& source : dialogTemplate.controls) {
        // Each WS_GROUP after the first control starts a new group number and a new button group.
        // Example: radio|WS_GROUP, radio, radio|WS_GROUP, radio give groups 0, 0, 1, 1 and two
        // QButtonGroups.
        if ((source.style & WS_GROUP) != 0 && !m_controls.empty()) {
            ++group;
            radios = nullptr;
        }
        auto control = std::make_unique<ControlSlot>();
        control->source = &source;
        control->group = group;
        control->widget = MakeWidget(source, resources);
        QWidget& widget = *control->widget;
        widget.setGeometry(DialogUnitsToPixelsX(source.x, base), DialogUnitsToPixelsY(source.y, base),
                           DialogUnitsToPixelsX(source.cx, base), DialogUnitsToPixelsY(source.cy, base));
        widget.setEnabled((source.style & WS_DISABLED) == 0);
        // The window sees each control's keys, for radio arrows and for Return in edits.
        widget.installEventFilter(m_window.get());
        if (IsRadio(source)) {
            if (!radios) {
                m_radioGroups.push_back(std::make_unique<QButtonGroup>());
                radios = m_radioGroups.back().get();
            }
            radios->addButton(static_cast<QRadioButton*>(&widget));
        }
        // Only positive ids send commands. Using the window as the context ties the connection to
        // the window's lifetime.
        if (auto* button = qobject_cast<QAbstractButton*>(&widget); button && source.id > 0) {
            const int id = source.id;
            QObject::connect(button, &QAbstractButton::clicked, m_window.get(), [this, id] { DeliverCommand(id); });
        }
        // The last BS_DEFPUSHBUTTON in template order wins; with none, Enter sends IDOK.
        if (IsPushButton(source) && (source.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_defaultId = source.id;
        // The slot is on the heap, so the address of its native stays valid for the wrapper as
        // m_controls grows.
        control->native.widget = &widget;
        control->wrapper = std::make_unique<CWnd>(&control->native);
        widget.show();
        m_controls.push_back(std::move(control));
    }
    DescribeRadiosByTheirLabels();
}

// A text beside a radio button, on its row to its right, says what the choice means: it
// becomes the button's description and its label for screen readers.
void DialogHost::DescribeRadiosByTheirLabels()
{
    // Example: a radio at y 10 with cy 10 and a label at y 12 with cy 8 overlap, since 10 < 20 and
    // 12 < 20.
    const auto overlapsRow = [](const ControlTemplate& a, const ControlTemplate& b) {
        return a.y < b.y + b.cy && b.y < a.y + a.cy;
    };
    for (const auto& radio : m_controls) {
        if (!IsRadio(*radio->source))
            continue;
        for (const auto& text : m_controls) {
            auto* label = qobject_cast<QLabel*>(text->widget.get());
            // The first non-empty label in template order that starts at or beyond the radio's
            // right edge and shares its row is taken, and it becomes that label's buddy.
            if (label && !label->text().isEmpty() && text->source->x >= radio->source->x + radio->source->cx &&
                overlapsRow(*radio->source, *text->source)) {
                radio->widget->setAccessibleDescription(label->text());
                label->setBuddy(radio->widget.get());
                break;
            }
        }
    }
}

std::unique_ptr<QWidget> DialogHost::MakeWidget(const ControlTemplate& source, const ResourceSet& resources)
{
    QWidget* parent = m_window.get();
    const QString text = FromProgramText(source.text);
    switch (source.controlClass) {
    case ControlClass::Button:
        switch (source.style & BS_TYPEMASK) {
        case BS_GROUPBOX: {
            auto box = std::make_unique<QGroupBox>(text, parent);
            // Group boxes and labels never take focus.
            box->setFocusPolicy(Qt::NoFocus);
            return box;
        }
        case BS_AUTORADIOBUTTON: {
            // Auto-exclusive, so that screen readers name it a radio button; the button
            // group of its template group decides which buttons exclude each other.
            auto radio = std::make_unique<QRadioButton>(text, parent);
            radio->setFocusPolicy(Qt::StrongFocus);
            return radio;
        }
        default: {
            auto button = std::make_unique<QPushButton>(text, parent);
            // With autoDefault off, no push button claims Enter by itself; PressEnter chooses.
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::StrongFocus);
            return button;
        }
        }
    case ControlClass::Static: {
        auto label = std::make_unique<QLabel>(parent);
        label->setFocusPolicy(Qt::NoFocus);
        label->setTextFormat(Qt::PlainText);
        if ((source.style & SS_TYPEMASK) == SS_ICON) {
            // The icon id is the text's number after an optional leading '#', so "#101" and "101"
            // both give 101. An unknown icon leaves the label empty.
            const int iconId = std::atoi(source.text + (source.text[0] == '#' ? 1 : 0));
            if (const IconResource* icon = resources.FindIcon(iconId))
                label->setPixmap(IconFromResource(icon).pixmap(32, 32));
            return label;
        }
        label->setText(text);
        label->setWordWrap(true);
        // Only SS_CENTER centres; every other static type is left-aligned, and all are
        // top-aligned.
        const Qt::Alignment horizontal = (source.style & SS_TYPEMASK) == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        return label;
    }
    case ControlClass::Edit: {
        auto edit = std::make_unique<QPlainTextEdit>(parent);
        edit->setPlainText(EditTextFromProgram(source.text));
        // Tab leaves the edit instead of inserting a tab character, so MoveTab handles it.
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy((source.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setFrameShape((source.style & WS_BORDER) != 0 ? QFrame::Box : QFrame::NoFrame);
        edit->setFocusPolicy(Qt::StrongFocus);
        return edit;
    }
    }
    // Reached only for a controlClass outside the three handled values, which gets an empty
    // widget.
    return std::make_unique<QWidget>(parent);
}

// These three are linear searches in template order. With duplicate ids, Control and WidgetFor
// return the first match, and an unknown widget or id gives null.
const DialogHost::ControlSlot* DialogHost::Find(const QWidget* widget) const
{
    for (const auto& control : m_controls)
        if (control->widget.get() == widget)
            return control.get();
    return nullptr;
}

CWnd* DialogHost::Control(int id) const
{
    for (const auto& control : m_controls)
        if (control->source->id == id)
            return control->wrapper.get();
    return nullptr;
}

QWidget* DialogHost::WidgetFor(int id) const
{
    for (const auto& control : m_controls)
        if (control->source->id == id)
            return control->widget.get();
    return nullptr;
}

void DialogHost::CheckRadio(int firstId, int lastId, int checkId)
{
    // An exclusive QButtonGroup will not uncheck its checked button, so exclusivity is off while
    // the range is set. This lets a checkId outside the range clear every button in it. Buttons
    // outside firstId..lastId keep their state.
    for (const auto& group : m_radioGroups)
        group->setExclusive(false);
    for (const auto& control : m_controls) {
        const int id = control->source->id;
        if (id >= firstId && id <= lastId)
            if (auto* button = qobject_cast<QAbstractButton*>(control->widget.get()))
                button->setChecked(id == checkId);
    }
    for (const auto& group : m_radioGroups)
        group->setExclusive(true);
}

int DialogHost::CheckedRadio(int firstId, int lastId) const
{
    // Returns the lowest checked id in the inclusive range, or 0 if none is checked; ids with no
    // button count as unchecked.
    for (int id = firstId; id <= lastId; ++id)
        if (IsChecked(id))
            return id;
    return 0;
}

bool DialogHost::IsChecked(int id) const
{
    const auto* button = qobject_cast<const QAbstractButton*>(WidgetFor(id));
    return button && button->isChecked();
}

QWidget* DialogHost::GroupTarget(int group) const
{
    // A radio group is entered at its checked button, else at its own tab stop.
    QWidget* tabStop = nullptr;
    for (const auto& control : m_controls) {
        // Disabled controls are skipped, so the result is null when the group has no enabled
        // checked radio and no enabled tab stop.
        if (control->group != group || !control->widget->isEnabled())
            continue;
        if (IsRadio(*control->source) && IsChecked(control->source->id))
            return control->widget.get();
        if (!tabStop && (control->source->style & WS_TABSTOP) != 0)
            tabStop = control->widget.get();
    }
    return tabStop;
}

std::vector<QWidget*> DialogHost::TabTargets() const
{
    std::vector<QWidget*> targets;
    // Each enabled WS_TABSTOP control adds one entry. A radio group adds a single entry, its
    // GroupTarget, at the place of a radio that is the first control of its group. Template order
    // is Tab order.
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const ControlSlot& control = *m_controls[i];
        if (IsRadio(*control.source)) {
            const bool firstOfGroup = i == 0 || m_controls[i - 1]->group != control.group;
            if (firstOfGroup)
                if (QWidget* target = GroupTarget(control.group))
                    targets.push_back(target);
        } else if ((control.source->style & WS_TABSTOP) != 0 && control.widget->isEnabled()) {
            targets.push_back(control.widget.get());
        }
    }
    return targets;
}

void DialogHost::FocusFirstTabStop()
{
    const std::vector<QWidget*> targets = TabTargets();
    // Nothing is focused when no control can take focus.
    if (!targets.empty())
        targets.front()->setFocus(Qt::TabFocusReason);
}

void DialogHost::MoveTab(bool forward)
{
    const std::vector<QWidget*> targets = TabTargets();
    if (targets.empty())
        return;
    // Finds where focus sits in targets: the focused control itself or, for a radio, its group's
    // entry. Example: with targets edit, checked radio A, OK and focus on unchecked radio B of A's
    // group, at is 1, so Tab goes to OK.
    const ControlSlot* current = Find(m_window->focusWidget());
    std::size_t at = targets.size();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const ControlSlot* candidate = Find(targets[i]);
        if (current && candidate && (targets[i] == current->widget.get() ||
                                     (IsRadio(*current->source) && candidate->group == current->group)))
            at = i;
    }
    std::size_t next = 0;
    // Focus outside the list starts at the first target going forward or the last going back;
    // otherwise the index wraps, e.g. back from 0 of 3 targets gives 2.
    if (at == targets.size())
        next = forward ? 0 : targets.size() - 1;
    else
        next = forward ? (at + 1) % targets.size() : (at + targets.size() - 1) % targets.size();
    targets[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool DialogHost::MoveInGroup(QWidget* from, bool forward)
{
    const ControlSlot* current = Find(from);
    if (!current)
        return false;
    std::vector<QWidget*> members;
    std::size_t at = 0;
    for (const auto& control : m_controls) {
        if (control->group != current->group || !IsRadio(*control->source))
            continue;
        if (control.get() == current)
            at = members.size();
        members.push_back(control->widget.get());
    }
    // Steps through the group's radios in template order, wrapping and skipping disabled ones, and
    // clicks the first one found, so an arrow both moves focus and checks. Example: members A, B,
    // C with C focused and Down tries A first.
    for (std::size_t step = 1; step < members.size(); ++step) {
        const std::size_t index = forward ? (at + step) % members.size() : (at + members.size() - step) % members.size();
        if (members[index]->isEnabled()) {
            members[index]->setFocus(Qt::OtherFocusReason);
            static_cast<QAbstractButton*>(members[index])->click();
            return true;
        }
    }
    // The arrow is swallowed even when no other member is enabled, so focus stays on this button.
    return true;
}

void DialogHost::PressEnter()
{
    // A focused push button of this dialog is clicked, which sends its own command through Build's
    // connection; otherwise m_defaultId is sent.
    if (auto* button = qobject_cast<QPushButton*>(m_window->focusWidget()); button && Find(button)) {
        button->click();
        return;
    }
    DeliverCommand(m_defaultId);
}

void DialogHost::DeliverCommand(int id)
{
    // Example: IDCANCEL gives wParam 2, with BN_CLICKED, which is 0, in the high word.
    AfxCallWndProc(m_dialog, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED), 0);
}

void DialogHost::DeliverClose() { AfxCallWndProc(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

int DialogHost::RunModal()
{
    m_window->show();
    FocusFirstTabStop();
    m_window->activateWindow();
    // If OnInitDialog already ended the dialog during CreateHost, End has set m_ended and no loop
    // runs.
    if (!m_ended) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }
    return 0;
}

void DialogHost::End()
{
    m_ended = true;
    m_window->hide();
    // The loop pointer is set only while RunModal's loop runs, so End called at another time just
    // hides the window.
    if (m_loop)
        m_loop->exit();
}

} // namespace backend
