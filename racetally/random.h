#pragma once

#include <functional>

namespace racetally {

// Where a window takes its random fractions from. The programs pass
// randomFraction; tests pass their own sequence.
using FractionSource = std::function<double()>;

// The next value of the program's one generator, uniform in [0, 1). The
// generator starts from the same fixed state on every start of the program
// and is shared by every caller in the process.
double randomFraction();

} // namespace racetally
