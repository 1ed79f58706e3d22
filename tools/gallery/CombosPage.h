#pragma once

// The gallery's page of combo boxes, tab bars and the message box: a combo of
// 25 video modes (one long, one disabled) added out of order to show the
// natural key order, a narrow combo that cuts its label, a combo in the plain
// button look, a tab bar with more tabs than fit, and a button that opens the
// modal message box.

#include "framework/Gadget.h"

namespace vt2::gallery {

// Hidden until its tab is chosen; added in front of parent's other children.
Gadget* BuildCombosPage(Gadget* parent);

} // namespace vt2::gallery
