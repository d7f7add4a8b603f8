/*
 * Maps an order's action to a fixed list of steps and passes them one at a time to the window
 * layer's Carry. Timer ticks, the worker's answers and the tray's quit item all end in CarryOut.
 * Without a worker, before StartPolling or after StopPolling, a tick or an answer does nothing.
 */
#include "agent.h"

#include <utility>

namespace nivara::seat {

const std::vector<WindowStep>& StepsFor(OrderAction action) {
    using S = WindowStep;
    static const std::vector<WindowStep> kLocked{S::HidePointer, S::ShowLockNotice, S::FitToPrimaryScreen, S::Show,
                                                 S::KeepShellViewsClosed};
    static const std::vector<WindowStep> kWindowed{S::FreeShellViews, S::ShowPointer, S::SizeWindowed, S::Show};
    // Hide comes before FreeShellViews, so the shell's views are not let back while the lock is
    // still on screen.
    static const std::vector<WindowStep> kHidden{S::ShowPointer, S::Hide, S::FreeShellViews};
    static const std::vector<WindowStep> kQuit{S::RemoveTrayIcon, S::FreeShellViews, S::Close};
    switch (action) {
        case OrderAction::ShowLocked:
            return kLocked;
        case OrderAction::ShowWindowed:
            return kWindowed;
        case OrderAction::HideWindow:
            return kHidden;
        case OrderAction::QuitAgent:
            break;
    }
    // A value outside the enum would land here too, and quit the agent.
    return kQuit;
}

void AgentHandlers::CarryOut(OrderAction action) {
    for (const WindowStep step : StepsFor(action)) {
        Carry(step);
    }
}

void AgentHandlers::QuitItemClick() { CarryOut(OrderAction::QuitAgent); }

void AgentHandlers::StartPolling(PollWorker::Answered answered) {
    pollWorker_ = std::make_unique<PollWorker>(std::move(answered));
}

void AgentHandlers::PollTick() {
    if (const auto action = pollWorker_ ? pollWorker_->Tick() : std::nullopt) {
        CarryOut(*action);
    }
}

void AgentHandlers::PollAnswered() {
    if (const auto action = pollWorker_ ? pollWorker_->Collect() : std::nullopt) {
        CarryOut(*action);
    }
}

// A poll still in progress is detached, not waited for, by the worker's destructor.
void AgentHandlers::StopPolling() { pollWorker_.reset(); }

}  // namespace nivara::seat
