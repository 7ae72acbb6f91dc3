#pragma once
// What the application learns about its process and user from the system.

#include <string>

// How the process was started, as the platform hands it over: Windows gives a program its
// whole command line as one string; other platforms give a list of arguments whose first
// names the program.
struct LaunchCommand {
    enum class Form { CommandLine, ArgumentList };
    Form form = Form::ArgumentList;
    std::string text; // the whole command line, or the first argument
};

struct AppEnvironment {
    std::string executablePath; // the running executable, as the system reports it
    std::string configHome;     // the user's configuration folder
    LaunchCommand launch;
};

AppEnvironment CurrentAppEnvironment();
