// Renders the console window of an update to a PNG file: the update script for
// Vandrel4 Network on COM3 at 57,600 bit/s, run in the program's bin folder until its
// pause, or with --closing until the image is being written, when the user closes the
// window and it asks whether to stop the update. COM3 is whatever VDFLASH_COM_MAP names
// (scripts/render-docs puts a simulated Vandrel there). With --log, the window shows
// instead the last two records of clRFU's run log, as "clRFU --log 2" prints them.
//   render_console [--closing | --log] OUTPUT.png

#include "console_window.h"
#include "system/current_directory.h"
#include "update/update_script.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <cstdlib>
#include <cstring>

namespace {

bool Shows(const ConsoleWindow& window, const char* text) { return window.Screen().Text().find(text) != std::string::npos; }

// The window with its question over it, as a window manager places a window-modal box.
QPixmap WithQuestion(ConsoleWindow& window)
{
    window.close();
    QMessageBox* question = nullptr;
    if (!QTest::qWaitFor([&] { return (question = window.findChild<QMessageBox*>()) && question->isVisible(); }, 10000))
        return {};
    QPixmap picture = window.grab();
    const QPixmap box = question->grab();
    QPainter painter(&picture);
    const QPoint at((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 3);
    painter.drawPixmap(at, box);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(QRect(at, box.size()).adjusted(-1, -1, 0, 0));
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    const bool closing = argc == 3 && std::strcmp(argv[1], "--closing") == 0;
    const bool log = argc == 3 && std::strcmp(argv[1], "--log") == 0;
    if (argc != 2 && !closing && !log)
        return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication toolkit(argc, argv);
    sys::SetCurrentDirectory(VDFLASH_PROGRAM_DIR "/bin");
    ConsoleWindow window(log ? "clRFU --log" : "VDFlash.bat",
                         log ? std::string("@echo off\r\nclRFU.exe --log 2\r\necho.\r\npause\r\n")
                             : UpdateScriptBytes("Vandrel4 Network", "VD4-NW", 3, 57600).Str());
    bool finished = false;
    window.onFinished = [&finished](int) { finished = true; };
    window.show();
    window.Start();
    const auto ready = [&] { return finished || (closing ? Shows(window, "Writing VD4-NW.bin") : window.IsWaitingForKey()); };
    if (!QTest::qWaitFor(ready, 60000) || finished)
        return 1;
    const QPixmap picture = closing ? WithQuestion(window) : window.grab();
    return !picture.isNull() && picture.save(QString::fromLocal8Bit(argv[argc - 1])) ? 0 : 1;
}
