#pragma once

// The gallery's page of check boxes and radio boxes: a column of check boxes
// (one checked, one disabled while checked, one disabled while clear), two
// radio groups, two-state buttons with and without pictures, and a line that
// shows the choice of each radio group.

#include "framework/Gadget.h"

namespace vt2::gallery {

// Hidden until its tab is chosen; added in front of parent's other children.
Gadget* BuildChecksPage(Gadget* parent);

} // namespace vt2::gallery
