// The console host: runs one command script in a console window of its own and ends when
// the script has run through or the window is closed.

#include "console_window.h"
#include "system/files.h"

#include <QApplication>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Kept apart from 126, 127 and 128+S, which pass on a command's own status.
constexpr int kHostFailure = 125; // as env and timeout report their own failures

constexpr const char* kHelp =
    "Usage: vdflash-console SCRIPT\n"
    "Runs the command script SCRIPT in a console window of its own, as the Windows command\n"
    "interpreter runs a batch file: it understands echo (on, off, text, echo.), cls, pause,\n"
    "rem and a leading @; every other line runs as a command on a terminal of its own, found\n"
    "in the current directory first, then along PATH (a name that ends in .exe also finds\n"
    "the name without it). A command in the current directory runs only if it belongs to\n"
    "you or to root and no one else can write it. Closing the window while a command runs\n"
    "asks first, then ends the command and everything it started. Nothing the script starts\n"
    "outlives it: what its commands leave running is ended once it has run through.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0    the script ran through, and its last command succeeded or it ran none\n"
    "  N    the script ran through: the exit status of its last command, where 126 is a\n"
    "       command that may not or cannot run, 127 one not found, and 128+S one ended by\n"
    "       signal S (130: interrupted with Ctrl+C)\n"
    "  125  wrong arguments, or the script cannot be read, or no window can be shown\n"
    "  129  the window was closed before the script ended\n";

int Usage(const char* problem)
{
    // Every usage error is reported on standard error and ends with kHostFailure.
    std::fprintf(stderr, "vdflash-console: %s\nTry 'vdflash-console --help'.\n", problem);
    return kHostFailure;
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version are recognised only when they are the sole argument.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vdflash-console %s\n", VDFLASH_VERSION);
        return 0;
    }
    if (argc != 2)
        return Usage("one script to run, please");
    // A lone "-" passes as a script name; any other argument that starts with a dash is an unknown
    // option.
    if (argv[1][0] == '-' && argv[1][1] != '\0')
        return Usage((std::string("unknown option ") + argv[1]).c_str());
    std::string script;
    // Cleared so that a failure that leaves errno unset is reported as "not a file".
    errno = 0;
    if (!sys::ReadWholeFile(argv[1], script)) {
        std::fprintf(stderr, "vdflash-console: cannot read %s: %s\n", argv[1],
                     errno != 0 ? std::strerror(errno) : "not a file");
        return kHostFailure;
    }
    // Checked before the toolkit starts, so a missing display ends with this message and status
    // 125. A set QT_QPA_PLATFORM counts as a display, as it names the platform itself.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "vdflash-console: no display to show the console window on\n");
        return kHostFailure;
    }
    QApplication toolkit(argc, argv);
    // The script's path serves as the window title.
    ConsoleWindow window(argv[1], script);
    int status = 0;
    // The status is kept here and returned by main, rather than taken from the event loop's return
    // value.
    window.onFinished = [&status](int finished) {
        status = finished;
        QApplication::exit(finished);
    };
    window.show();
    // From the event loop, so that a script that runs through at once still ends it.
    QTimer::singleShot(0, &window, [&window] { window.Start(); });
    QApplication::exec();
    // Stays 0 if the event loop ends without onFinished being called.
    return status;
}
