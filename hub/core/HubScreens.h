#pragma once

// What the hub's core knows of its screens. The core owns the session, the
// settings and the game client; the screens live above it (hub/views) and
// are handed to the application once, by the program's entry point. The core
// reaches them only through this interface: to build the root of a new
// display, to make the session whose listener operations feed the screens,
// and for the few things the core itself must show.
//
// Without screens the application still runs: its root is a plain root
// gadget and its session handles only the application's own messages (tests
// of the core use that).

#include <memory>
#include <string>
#include <string_view>

namespace vt2 {

class Gadget;
class HubSession;

class HubScreens {
public:
    virtual ~HubScreens() = default;

    // The root gadget of a new display (at start, and after every game).
    virtual Gadget* CreateRoot(int width, int height) = 0;
    // The session for the hub server at endpoint, announcing brand.
    virtual std::unique_ptr<HubSession> CreateSession(std::string endpoint, std::string brand) = 0;
    // Shows the exit dialog with the text; flag 0 offers to stay. False when
    // there is no screen to show it on.
    virtual bool ShowExitDialog(const std::string& message, int flag) = 0;
    // The sign-up banner's text changed.
    virtual void ShowSignUp(std::string_view text) = 0;
};

} // namespace vt2
