#pragma once

#include <QString>

namespace numbers {

// A whole number in decimal with a blank in the sign place: 73 gives " 73",
// 0 gives " 0", -5 gives "-5".
QString numberText(qint64 number);

} // namespace numbers
