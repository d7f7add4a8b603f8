/*
 * Renders a report in two forms, as lines of text and as a JSON document, in the language asked
 * for. Both call Verdict, which counts the WARN and FAIL findings, so they give the same judgement
 * of the same report. The text form passes the parts of a finding through Sentence for capitals
 * and full stops, while the JSON form keeps them as they were stored.
 */
#include "report.h"

#include <nlohmann/json.hpp>

namespace nivara::check {

namespace {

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

std::string ReportText(const Report& report, Language language) {
    std::string text;
    for (const Finding& finding : report.findings) {
        std::string line = StatusWord(finding.status);
        // Pads the status word to five columns so that the sentences line up: "OK" gets three
        // spaces, "FAIL" one.
        line.resize(5, ' ');
        const std::string space = language == Language::kJapanese ? "" : " ";
        line += Sentence(finding.found, language);
        // An empty part is skipped as a whole, because its separating space would otherwise stay
        // in the line.
        if (!finding.why.empty()) {
            line += space + Sentence(finding.why, language);
        }
        if (!finding.todo.empty()) {
            line += space + Sentence(finding.todo, language);
        }
        text += line + "\n";
    }
    return text + Verdict(report, language) + "\n";
}

std::string ReportJson(const Report& report, Language language) {
    // ordered_json keeps the keys in the order they are set here; the plain json type would sort
    // them.
    nlohmann::ordered_json document;
    document["folder"] = report.folder;
    document["role"] = RoleWord(report.role);
    document["status"] = ExitStatusFor(report.findings);
    document["verdict"] = Verdict(report, language);
    // Set up front so that a report without findings still has the key, with [] as its value.
    document["findings"] = nlohmann::ordered_json::array();
    for (const Finding& finding : report.findings) {
        document["findings"].push_back({{"topic", finding.topic},
                                        {"status", StatusWord(finding.status)},
                                        {"found", finding.found},
                                        {"why", finding.why},
                                        {"todo", finding.todo}});
    }
    // Replace, not throw, should a path hold bytes that are not UTF-8.
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace nivara::check
