/*
 * Picks the report's language from the first usable locale value.
 */
#include "texts.h"

#include <cstring>

namespace nivara::check {

Language LanguageForLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && *value != '\0') {
            // The prefix alone is not enough, so the next character must end the language code:
            // "ja_JP.UTF-8" is Japanese, "jam" is not.
            const bool japanese = std::strncmp(value, "ja", 2) == 0 &&
                                  (value[2] == '\0' || value[2] == '_' || value[2] == '.' || value[2] == '@');
            return japanese ? Language::kJapanese : Language::kEnglish;
        }
    }
    return Language::kEnglish;
}

}  // namespace nivara::check
