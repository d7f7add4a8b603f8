// The terminal's character set and language as the locale's environment
// gives them, through the system's own locale lookup: a locale installed
// here (C, C.UTF-8) and ones that are not (what an ssh client passes on).

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "terminal.h"

namespace nivara::check {
namespace {

// Sets the locale's variables for one case and puts them back after it.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* lcAll, const char* lcCtype, const char* lang) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        Set("LC_ALL", lcAll);
        Set("LC_CTYPE", lcCtype);
        Set("LC_MESSAGES", nullptr);
        Set("LANG", lang);
    }
    ~LocaleEnvironment() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"};
    static void Set(const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<std::optional<std::string>> saved_;
};

TEST(TerminalCharset, UtfEightOnlyWhereTheLocaleSaysSoAndEnglishOtherwise) {
    const struct {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        Charset charset;
        Language language;
    } cases[] = {
        {"C.UTF-8", nullptr, nullptr, Charset::kUtf8, Language::kEnglish},
        {nullptr, nullptr, "C.utf8", Charset::kUtf8, Language::kEnglish},
        {nullptr, nullptr, "ja_JP.UTF-8", Charset::kUtf8, Language::kJapanese},
        {nullptr, nullptr, "ja_JP.eucJP", Charset::kAscii, Language::kEnglish},
        {"ja_JP.eucJP", nullptr, "ja_JP.UTF-8", Charset::kAscii, Language::kEnglish},
        {nullptr, nullptr, "ja_JP.SJIS", Charset::kAscii, Language::kEnglish},
        {"", "C.UTF-8", "ja_JP.eucJP", Charset::kUtf8, Language::kJapanese},
        {nullptr, nullptr, "en_US.ISO-8859-1@euro", Charset::kAscii, Language::kEnglish},
        {"C", nullptr, "ja_JP.UTF-8", Charset::kAscii, Language::kEnglish},
        {nullptr, nullptr, "POSIX", Charset::kAscii, Language::kEnglish},
        {nullptr, nullptr, nullptr, Charset::kAscii, Language::kEnglish},
    };
    for (const auto& c : cases) {
        const LocaleEnvironment environment(c.lcAll, c.lcCtype, c.lang);
        SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                     " LC_CTYPE=" + (c.lcCtype ? c.lcCtype : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(TerminalCharset(), c.charset);
        EXPECT_EQ(UserLanguage(), c.language);
    }
}

}  // namespace
}  // namespace nivara::check
