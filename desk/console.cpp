/*
 * Turns the window's creation, clicks and closing into broadcasts of one word. The handlers put
 * the word in the shared OrderText, then call Button0Click to write it out. A failed write passes
 * up through the handler as an exception, which RunReportingFailure shows in a box and
 * CloseWithoutBox returns as text. FormCreate must run first, because it captures the folder the
 * order paths are built on.
 */
#include "console.h"

#include "broadcaster.h"
#include "error_text.h"
#include "file_error.h"
#include "order_file.h"

namespace nivara::desk {

const std::array<ConsoleButton, 4> kConsoleButtons = {{
    {"Button1", "ニバラにする", 8, 8, 137, 25, 16, true, &ConsoleHandlers::Button1Click},
    {"Button2", "解除", 8, 56, 137, 25, 16, true, &ConsoleHandlers::Button2Click},
    {"Button3", "生徒機プログラムを終了", 8, 104, 137, 25, 11, true, &ConsoleHandlers::Button3Click},
    // Never shown, so neither mouse nor keyboard reaches it.
    {"Button0", "Button0", 8, 135, 33, 17, 0, false, &ConsoleHandlers::Button0Click},
}};

void ConsoleHandlers::FormCreate() {
    PrepareOrderFolder();
    OrderText = exchange::kReleaseWord;
    Button0Click();
}

void ConsoleHandlers::Button1Click() {
    OrderText = exchange::kLockWord;
    Button0Click();
}

void ConsoleHandlers::Button2Click() {
    OrderText = exchange::kReleaseWord;
    Button0Click();
}

void ConsoleHandlers::Button3Click() {
    // On No, OrderText keeps its last word and nothing is written.
    if (AskToEndSeats()) {
        OrderText = exchange::kShutdownWord;
        Button0Click();
    }
}

void ConsoleHandlers::FormOnClose() {
    OrderText = exchange::kReleaseWord;
    Button0Click();
}

void ConsoleHandlers::Button0Click() { BroadcastOrder(); }

bool ConsoleHandlers::RunReportingFailure(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& failure) {
        ShowErrorBox(FailureReportText(failure));
    }
    return false;
}

std::string ConsoleHandlers::CloseWithoutBox() {
    try {
        FormOnClose();
        return {};
    } catch (const std::exception& failure) {
        return FailureReportText(failure);
    }
}

std::string FailureReportText(const std::exception& failure) {
    // The pointer form of dynamic_cast gives null for other exceptions, which then report their
    // own what().
    const auto* fileError = dynamic_cast<const exchange::FileError*>(&failure);
    return ErrorReportText(fileError != nullptr ? FailureText(fileError->code()) : failure.what());
}

}  // namespace nivara::desk
