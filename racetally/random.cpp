#include "random.h"

#include <random>

namespace racetally {

double randomFraction()
{
    // mt19937 and its default seed are fixed by the C++ standard, so the
    // sequence is the same with every compiler and library.
    static std::mt19937 generator;
    // 53 random bits scaled by 2^-53: every double k / 2^53 in [0, 1) is
    // equally likely, and 1 itself cannot come out.
    const auto high = static_cast<double>(generator() >> 5); // 27 bits
    const auto low = static_cast<double>(generator() >> 6); // 26 bits
    return (high * 67108864.0 + low) / 9007199254740992.0;
}

} // namespace racetally
