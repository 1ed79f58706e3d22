#pragma once

// The hub's screens as the core sees them: the root gadget of every display,
// the session whose listener hands the server's messages to the screens, and
// the exit dialog and sign-up banner the core asks for. The program's entry
// point gives one of these to the application.

#include "hub/core/HubScreens.h"

namespace vt2 {

class HubApplication;

class HubViews : public HubScreens {
public:
    explicit HubViews(HubApplication& hub) : m_hub(hub) {}

    Gadget* CreateRoot(int width, int height) override;
    std::unique_ptr<HubSession> CreateSession(std::string endpoint, std::string brand) override;
    bool ShowExitDialog(const std::string& message, int flag) override;
    void ShowSignUp(std::string_view text) override;

private:
    HubApplication& m_hub;
};

} // namespace vt2
