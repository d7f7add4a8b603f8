#pragma once

// The report's language. The programs' own texts are Japanese; the check
// speaks to an administrator at a terminal, so it follows the locale as the
// manual pages do: Japanese under a Japanese locale, English otherwise.

#include <string>
#include <utility>

namespace nivara::check {

enum class Language { kEnglish, kJapanese };

// What the terminal's character set can show: UTF-8, or (any other set,
// EUC-JP or the C locale's ASCII) only ASCII. Under kAscii the report is in
// English, with every other byte escaped (report.h).
enum class Charset { kUtf8, kAscii };

// The POSIX rule for messages: the first set and non-empty of LC_ALL,
// LC_MESSAGES and LANG decides; "ja" or "ja_…" is Japanese. Null stands
// for unset.
Language LanguageForLocale(const char* lcAll, const char* lcMessages, const char* lang);

// One text in both languages, side by side where it is written.
inline std::string Say(Language language, std::string english, std::string japanese) {
    return language == Language::kJapanese ? std::move(japanese) : std::move(english);
}

}  // namespace nivara::check
