#pragma once

// The gallery's page of text fields, scroll bars and lists: a Tab ring of a
// password field and a digits-only field, a chat field with a history whose
// lines go into a list box of 200 rows, two free scroll bars, and a list of
// words in flow mode.

#include "framework/Gadget.h"

namespace vt2::gallery {

// Hidden until its tab is chosen; added in front of parent's other children.
Gadget* BuildListsPage(Gadget* parent);

} // namespace vt2::gallery
