#include "report.h"

#include <nlohmann/json.hpp>

namespace nivara::check {

namespace {

// The length of the valid UTF-8 sequence that `text` starts with, its code
// point in `point`; 0 when the first byte starts none (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF).
std::size_t Utf8Sequence(std::string_view text, char32_t& point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 1;
    char32_t least = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    return point < least || point > 0x10FFFF || surrogate ? 0 : length;
}

// Whether a character shows as itself: not a control character (C0, DEL,
// C1), nor one that a terminal would take as a line's end (U+2028, U+2029),
// nor an invisible one that would make two names look alike or turn a
// line's order around (zero widths, direction marks and overrides, the
// byte order mark).
bool Visible(char32_t point) {
    const bool control = point < 0x20 || (point >= 0x7F && point < 0xA0);
    const bool invisible = (point >= 0x200B && point <= 0x200F) || (point >= 0x2028 && point <= 0x202E) ||
                           (point >= 0x2060 && point <= 0x2069) || point == 0xFEFF;
    return !control && !invisible;
}

// A backslash in a POSIX name is a character like any other, so it is
// doubled to tell it from an escape. On Windows it is the separator and no
// name holds one (nor a control character, nor a byte that is not UTF-8):
// paths stay as the administrator types them.
#ifdef _WIN32
constexpr bool kBackslashMayBeInAName = false;
#else
constexpr bool kBackslashMayBeInAName = true;
#endif

void AppendEscaped(std::string& shown, std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0x0F];
    }
}

// One sentence of a finding: an English one gets its capital (a path such as
// "data/order7.ini" keeps its name) and its full stop; a Japanese one its
// own full stop, with no space before the next.
std::string Sentence(std::string text, Language language) {
    if (text.empty()) {
        return text;
    }
    if (language == Language::kJapanese) {
        // The Japanese full stop takes three bytes in UTF-8, so the last three are compared as a
        // unit. The size test keeps size() - 3 from wrapping round on a shorter text.
        const bool ended = text.size() >= 3 && text.compare(text.size() - 3, 3, "\u3002") == 0;
        return ended ? text : text + "\u3002";
    }
    // Without a space, find returns npos and the whole text is the first word. So "all 21 order
    // files" becomes "All 21 order files.", while "data/order7.ini is a folder" just gains its
    // full stop.
    const std::string firstWord = text.substr(0, text.find(' '));
    if (text[0] >= 'a' && text[0] <= 'z' && firstWord.find_first_of("/.\\") == std::string::npos) {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text.back() == '.' ? text : text + ".";
}

}  // namespace

std::string Verdict(const Report& report, Language language) {
    int warns = 0;
    int fails = 0;
    for (const Finding& finding : report.findings) {
        // A comparison adds 0 or 1. With no findings both counts stay 0, which ends in READY.
        warns += finding.status == Status::kWarn;
        fails += finding.status == Status::kFail;
    }
    const std::string role = Say(language, report.role == Role::kSeat ? "seat" : "teacher's machine",
                                 report.role == Role::kSeat ? "生徒機" : "先生機");
    if (fails > 0) {
        return Say(language,
                   "NOT READY: " + std::to_string(fails) + " FAIL, " + std::to_string(warns) + " WARN; this " + role +
                       " will not work with " + report.folder + " until the FAILs are fixed",
                   "準備ができていません：FAIL " + std::to_string(fails) + " 件、WARN " + std::to_string(warns) +
                       " 件。FAIL を直すまで、この" + role + "は " + report.folder + " で働きません");
    }
    if (warns > 0) {
        return Say(language,
                   "READY WITH WARNINGS: " + std::to_string(warns) + " WARN; this " + role + " works with " +
                       report.folder + ", read the WARNs",
                   "注意付きで準備できています：WARN " + std::to_string(warns) + " 件。この" + role + "は " +
                       report.folder + " で働きます。WARN を読んでください");
    }
    return Say(language, "READY: this " + role + " works with " + report.folder,
               "準備できています：この" + role + "は " + report.folder + " で働きます");
}

std::string ShownText(std::string_view text, Charset charset) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t point = 0;
        const std::size_t length = Utf8Sequence(text, point);
        if (length == 0) {
            AppendEscaped(shown, text.substr(0, 1));
            text.remove_prefix(1);
            continue;
        }
        if (!Visible(point) || (charset == Charset::kAscii && point >= 0x80)) {
            AppendEscaped(shown, text.substr(0, length));
        } else if (point == '\\' && kBackslashMayBeInAName) {
            shown += "\\\\";
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

std::string UtcTimeText(std::time_t time) {
    char text[32] = "";
    // The main thread alone asks: gmtime's shared result is safe here.
    if (const std::tm* utc = std::gmtime(&time)) {
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
    }
    return text;
}

std::string ReportText(const Report& report, Language language, Charset charset) {
    std::string text;
    for (const Finding& finding : report.findings) {
        std::string line = StatusWord(finding.status);
        line.resize(5, ' ');
        const std::string space = language == Language::kJapanese ? "" : " ";
        line += Sentence(finding.found, language);
        if (!finding.why.empty()) {
            line += space + Sentence(finding.why, language);
        }
        if (!finding.todo.empty()) {
            line += space + Sentence(finding.todo, language);
        }
        text += ShownText(line, charset) + "\n";
    }
    return text + ShownText(Verdict(report, language), charset) + "\n";
}

std::string ReportJson(const Report& report, Language language, Charset charset) {
    const auto shown = [charset](std::string_view text) { return ShownText(text, charset); };
    nlohmann::ordered_json document;
    document["host"] = shown(report.origin.host);
    document["version"] = shown(report.origin.version);
    document["user"] = shown(report.origin.user);
    document["time"] = shown(report.origin.time);
    document["folder"] = shown(report.folder);
    document["role"] = RoleWord(report.role);
    document["status"] = ExitStatusFor(report.findings);
    document["verdict"] = shown(Verdict(report, language));
    document["findings"] = nlohmann::ordered_json::array();
    for (const Finding& finding : report.findings) {
        document["findings"].push_back({{"topic", finding.topic},
                                        {"status", StatusWord(finding.status)},
                                        {"found", shown(finding.found)},
                                        {"why", shown(finding.why)},
                                        {"todo", shown(finding.todo)}});
    }
    return document.dump(2) + "\n";
}

}  // namespace nivara::check
