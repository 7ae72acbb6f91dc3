#pragma once
// The program directory: where the program was started from.

#include "framework/app_environment.h"
#include "framework/cstring.h"

// A byte that starts a double-byte character in the system's code page.
using LeadBytePredicate = bool (*)(unsigned char);
bool NoLeadBytes(unsigned char);

// From a whole command line, as the Windows launcher passes it: the program path's
// directory, lower-cased, without its trailing backslash; empty if there is none.
CString ProgramDirFromCommandLine(const CString& commandLine, LeadBytePredicate isLeadByte = NoLeadBytes);

// From the launch in the platform's own form: a whole command line by the rule above, the
// first of a list of arguments by its directory, case kept. When that gives no directory
// (a bare name typed at a prompt), the executable's own directory, so that the bin
// directory never lands at the root of a drive.
CString ProgramDirOfLaunch(const LaunchCommand& launch, const CString& executablePath,
                           LeadBytePredicate isLeadByte = NoLeadBytes);

// The program directory of this process. A relative one is made absolute against the
// directory current at start-up: the update run deletes its script by a path formed from
// it while the bin directory is current.
CString LaunchProgramDir();
