#pragma once

#include "desktop/formtable.h"

namespace vowelsort {

// The word window's layout, one control a line; Form1 is built from it.
const WindowLayout &form1Layout();

} // namespace vowelsort
