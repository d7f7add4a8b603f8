#pragma once

// The terminal: the language the report is written in and where it goes.
// One implementation per platform: terminal_posix.cpp writes UTF-8;
// terminal_win32.cpp writes WriteConsoleW on a console and UTF-8 when
// redirected, and asks Windows for the user's language.

#include <string>
#include <vector>

#include "texts.h"

namespace nivara::check {

// The language of this user's locale (texts.h).
Language UserLanguage();

// The command line's arguments after the program's name, as UTF-8 text.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes UTF-8 text to standard output or standard error as it stands, and flushes.
void WriteOut(const std::string& text);
void WriteError(const std::string& text);

}  // namespace nivara::check
