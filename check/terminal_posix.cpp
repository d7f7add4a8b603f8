// The terminal on POSIX systems: the locale's environment, UTF-8 out.

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "terminal.h"

namespace nivara::check {

namespace {

// The POSIX rule for the character set: the first set and non-empty of
// LC_ALL, LC_CTYPE and LANG; the C locale when none is.
std::string CharacterLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

// "ja_JP.UTF-8", "C.utf8", "en_US.UTF-8@euro": the set the name gives.
bool NameSaysUtf8(const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string set = name.substr(dot + 1, name.find('@', dot) - dot - 1);
    set.erase(std::remove(set.begin(), set.end(), '-'), set.end());
    std::transform(set.begin(), set.end(), set.begin(), [](unsigned char c) { return std::tolower(c); });
    return set == "utf8";
}

}  // namespace

Charset TerminalCharset() {
    // A locale object of its own: the process's locale stays "C" for the
    // rest of the check, which reads names and files byte by byte.
    if (const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
        ::freelocale(locale);
        return utf8 ? Charset::kUtf8 : Charset::kAscii;
    }
    // Not installed here (an ssh client passes its LANG on): the terminal
    // shows what the name says.
    return NameSaysUtf8(CharacterLocaleName()) ? Charset::kUtf8 : Charset::kAscii;
}

Language UserLanguage() {
    if (TerminalCharset() != Charset::kUtf8) {
        return Language::kEnglish;
    }
    return LanguageForLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string HostName() {
    char name[256] = "";
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::string UserName() {
    const uid_t uid = ::geteuid();
    const struct passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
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
