#pragma once

// The gallery's pages beyond the first: the standard widgets, and the tab
// buttons at the right of the status bar that switch between pages.

#include "framework/Gadget.h"

#include <string>
#include <vector>

namespace vt2 {

class Button;

namespace gallery {

// Buttons that show one page at a time. A page given as null is the gallery's
// first screen, which lies beneath every page: choosing it hides the others.
class PageTabs : public Gadget {
public:
    PageTabs();
    void AddPage(const char* title, const char* help, Gadget* page);
    bool HandleMemo(GadgetMemo& memo) override;

private:
    struct Page {
        Button* button;
        Gadget* page;
    };
    std::vector<Page> m_pages;
};

// The buttons, static texts and pictures, frames and help tags, hidden until
// its tab is chosen; added in front of parent's other children.
Gadget* BuildWidgetsPage(Gadget* parent);

} // namespace gallery
} // namespace vt2
