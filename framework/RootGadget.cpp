/*
 * Root gadget covering the screen from (0, 0); each lost child goes to the running application, if
 * any, before base handling.
 */
#include "framework/RootGadget.h"

#include "framework/GameApplication.h"

namespace vt2 {

RootGadget::RootGadget(int width, int height) : Gadget("root") {
    MakeRoot({0, 0, width, height});
}

void RootGadget::ChildLost(Gadget* gadget) {
    if (GameApplication* app = GameApplication::Instance()) {
        app->GadgetRemoved(gadget);
    }
    Gadget::ChildLost(gadget);
}

} // namespace vt2
