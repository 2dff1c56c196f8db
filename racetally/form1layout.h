#pragma once

#include "desktop/formtable.h"

namespace racetally {

// The race window's layout, one control a line; Form1 is built from it.
const WindowLayout &form1Layout();

} // namespace racetally
