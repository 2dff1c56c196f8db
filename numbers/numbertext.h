#pragma once

#include <QString>
#include <QStringView>

namespace numbers {

// A whole number in decimal with a blank in the sign place: 73 gives " 73",
// 0 gives " 0", -5 gives "-5".
QString numberText(qint64 number);

// Skips leading blanks and reads the decimal number that follows (" 73" gives
// 73, " 7.5 s" gives 7.5). Text without a number reads as 0.
double textNumber(QStringView text);

} // namespace numbers
