#include "device/Display.h"

namespace vt2 {

namespace {

// No window: the frame exists only as the front surface, input comes only from
// PushEvent, and waiting is waiting on the caller's descriptors.
class HeadlessDisplay final : public DisplayBackend {
public:
    const char* Name() const override { return "headless"; }

    // Everything an SDL window could show: 8 and 16 bits, either family. There
    // is no 15-bit pixel format here, so 15-bit requests take the fall-backs.
    bool HasMode(DriverFamily, int width, int height, int depth) const override {
        return width > 0 && height > 0 && width <= Surface::kMaxDimension &&
               height <= Surface::kMaxDimension && (depth == 8 || depth == 16);
    }

protected:
    bool DoOpen(const std::string&, int, int, bool) override { return true; }
    void DoClose() override {}
    void Show(const std::vector<Rect>&) override {}
};

} // namespace

std::unique_ptr<DisplayBackend> CreateHeadlessDisplay() {
    return std::make_unique<HeadlessDisplay>();
}

} // namespace vt2
