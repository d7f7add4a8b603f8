// The terminal on POSIX systems: the locale's environment, UTF-8 out.

#include <cstdio>
#include <cstdlib>

#include "terminal.h"

namespace nivara::check {

Language UserLanguage() {
    return LanguageForLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// argc can be 0, where argv + 1 would lie past argv + argc; the test gives an empty list instead.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// Written by length, so a zero byte inside the text does not cut it short.
void WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void WriteError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace nivara::check
