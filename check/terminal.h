#pragma once

// The terminal: the language the report is written in and where it goes.
// One implementation per platform: terminal_posix.cpp writes UTF-8;
// terminal_win32.cpp writes WriteConsoleW on a console and UTF-8 when
// redirected, and asks Windows for the user's language.

#include <string>
#include <vector>

#include "texts.h"

namespace nivara::check {

// What the terminal's character set shows. On POSIX systems the locale's
// (LC_ALL, LC_CTYPE, LANG): UTF-8 or not, where the locale is not installed
// as its name says. On Windows always UTF-8: a console is written in UTF-16
// and redirected output in UTF-8.
Charset TerminalCharset();

// The language of this user's locale (texts.h); English where the terminal
// shows only ASCII, as Japanese text would not show there.
Language UserLanguage();

// This machine's name and the account this process runs as, for the report's
// origin; empty where the system does not tell.
std::string HostName();
std::string UserName();

// The command line's arguments after the program's name, as UTF-8 text.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes UTF-8 text to standard output or standard error as it stands, and flushes.
void WriteOut(const std::string& text);
void WriteError(const std::string& text);

}  // namespace nivara::check
