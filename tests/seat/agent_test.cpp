/*
 * Checks which window steps an order action turns into, and in what order, without a window.
 * RecordingAgent overrides Carry, through which the steps arrive, and the tests compare the whole
 * list, so a missing, extra or swapped step fails.
 */
#include "agent.h"

#include <gtest/gtest.h>

namespace nivara::seat {
namespace {

using S = WindowStep;

// Records the steps a window layer is asked to carry out.
class RecordingAgent : public AgentHandlers {
public:
    std::vector<WindowStep> carried;

protected:
    void Carry(WindowStep step) override { carried.push_back(step); }
};

TEST(Agent, EachActionCarriesItsStepsInOrder) {
    const struct {
        OrderAction action;
        std::vector<WindowStep> steps;
    } cases[] = {
        {OrderAction::ShowLocked,
         {S::HidePointer, S::ShowLockNotice, S::FitToPrimaryScreen, S::Show, S::KeepShellViewsClosed}},
        {OrderAction::ShowWindowed, {S::FreeShellViews, S::ShowPointer, S::SizeWindowed, S::Show}},
        {OrderAction::HideWindow, {S::ShowPointer, S::Hide, S::FreeShellViews}},
        {OrderAction::QuitAgent, {S::RemoveTrayIcon, S::FreeShellViews, S::Close}},
    };
    for (const auto& c : cases) {
        // A fresh agent for each case, since carried only grows.
        RecordingAgent agent;
        agent.CarryOut(c.action);
        EXPECT_EQ(agent.carried, c.steps) << static_cast<int>(c.action);
    }
}

TEST(Agent, TheQuitItemRemovesTheIconBeforeClosing) {
    RecordingAgent agent;
    // Expects the same list as QuitAgent above; a change to one needs the other.
    agent.QuitItemClick();
    EXPECT_EQ(agent.carried, (std::vector<WindowStep>{S::RemoveTrayIcon, S::FreeShellViews, S::Close}));
}

}  // namespace
}  // namespace nivara::seat
