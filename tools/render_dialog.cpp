// Renders a dialog of the program to a PNG file, with a caption bar that shows its title,
// so that the picture can be held against its template.
//   render_dialog OUTPUT.png [main|about|instructions]
//   render_dialog OUTPUT.png port-tool-tip N
// The second form shows the main dialog with the ports that VDFLASH_COM_MAP maps, and the
// tool tip of port N under the mouse.

#include "app/updater_app.h"
#include "framework/fixed_com_ports.h"
#include "framework/qt_bridge.h"
#include "help/about_dlg.h"
#include "help/instructions_dlg.h"
#include "resources/resource.h"
#include "selection/updater_dlg.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class SilentBoxes final : public MessageBoxes {
public:
    int Show(const MessageBoxRequest&) override { return IDOK; }
};

std::unique_ptr<CDialog> MakeDialog(const char* which)
{
    if (std::strcmp(which, "about") == 0)
        return std::make_unique<CAboutDlg>();
    if (std::strcmp(which, "instructions") == 0)
        return std::make_unique<CInstructionsDlg>();
    return std::make_unique<CUpdaterDlg>();
}

// Shows the radio's tool tip as a mouse resting on it would; the tool tip's window.
const QWidget* ShowToolTip(QWidget& radio)
{
    QToolTip::showText(radio.mapToGlobal(QPoint(radio.width() / 2, radio.height() + 4)), radio.toolTip(), &radio);
    QApplication::processEvents();
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && std::strcmp(window->metaObject()->className(), "QTipLabel") == 0)
            return window;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_dialog OUTPUT.png [main|about|instructions|port-tool-tip N]\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication toolkit(argc, argv);
    // The built program's folder for the version, and no stored settings: the first start.
    const bool toolTip = argc > 3 && std::strcmp(argv[2], "port-tool-tip") == 0;
    const char* map = std::getenv("VDFLASH_COM_MAP");
    CUpdaterApp app({CurrentAppEnvironment().executablePath, "/nonexistent", {}},
                    {std::make_unique<SilentBoxes>(), MakeFixedComPorts(toolTip && map ? map : "/nonexistent"), nullptr});
    app.SetRegistryKey(kCompanyKey);
    app.m_strProgramDir = VDFLASH_PROGRAM_DIR;
    std::unique_ptr<CDialog> dialog = MakeDialog(argc > 2 && !toolTip ? argv[2] : "main");
    app.m_pMainWnd = dialog.get();
    if (!dialog->Create())
        return 1;
    QWidget* window = WidgetOf(*dialog);
    window->show();
    QApplication::processEvents();

    const QPixmap client = window->grab();
    const int captionHeight = 22;
    QWidget* radio = toolTip ? WidgetOf(*dialog->GetDlgItem(IDC_COM1 + std::atoi(argv[3]) - 1)) : nullptr;
    const QWidget* tip = radio ? ShowToolTip(*radio) : nullptr;
    // Where a desktop shows it: below the mouse on the radio, past the window's edge if need be.
    const QPoint tipAt = radio ? radio->mapTo(window, QPoint(radio->width() / 2, radio->height() + 4)) + QPoint(1, captionHeight)
                               : QPoint();
    QPixmap picture(std::max(client.width() + 2, tip ? tipAt.x() + tip->width() + 1 : 0),
                    std::max(client.height() + captionHeight + 1, tip ? tipAt.y() + tip->height() + 1 : 0));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, client.width() + 2, client.height() + captionHeight + 1, QColor(0, 0, 128));
    painter.drawPixmap(1, captionHeight, client);
    painter.setPen(Qt::white);
    QFont bold = window->font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(6, 0, client.width() - 10, captionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     window->windowTitle());
    if (tip)
        painter.drawPixmap(tipAt, const_cast<QWidget*>(tip)->grab());
    painter.end();
    return picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
