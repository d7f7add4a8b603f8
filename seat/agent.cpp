#include "agent.h"

namespace nivara::seat {

const std::vector<WindowStep>& StepsFor(OrderAction action) {
    using S = WindowStep;
    static const std::vector<WindowStep> kLocked{S::HidePointer, S::ShowLockNotice, S::FitToPrimaryScreen, S::Show};
    static const std::vector<WindowStep> kWindowed{S::ShowPointer, S::SizeWindowed, S::Show};
    static const std::vector<WindowStep> kHidden{S::ShowPointer, S::Hide};
    static const std::vector<WindowStep> kQuit{S::RemoveTrayIcon, S::Close};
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
    return kQuit;
}

void AgentHandlers::CarryOut(OrderAction action) {
    for (const WindowStep step : StepsFor(action)) {
        Carry(step);
    }
}

void AgentHandlers::QuitItemClick() { CarryOut(OrderAction::QuitAgent); }

}  // namespace nivara::seat
