/*
 * Puts a blank before digits that carry no minus sign.
 */
#include "numbertext.h"

namespace numbers {

QString numberText(qint64 number)
{
    const QString digits = QString::number(number);
    return number < 0 ? digits : QLatin1Char(' ') + digits;
}

} // namespace numbers
