#pragma once

// The keyboard lent to a gadget that floats over the screens (a pop-up, a
// message box) and given back when it goes: keys travel down the root's focus
// child, so taking the keyboard only changes which child of the root that is,
// and the focus chain below the old one stays as it was.

#include "framework/Gadget.h"

namespace vt2 {

class FocusLoan {
public:
    // Focuses gadget, a child of the root, noting the root's focus child before.
    void Take(Gadget* gadget);
    // Gives the keyboard back to the noted child, when it is still a shown
    // child of the root and nobody else took the keyboard meanwhile (the
    // borrower may still hold it, or nobody). Forgets the note either way.
    void Return(const Gadget* borrower);

private:
    // Only ever compared with the root's children, never followed: the
    // gadget may have been deleted since.
    const Gadget* m_previous = nullptr;
};

} // namespace vt2
