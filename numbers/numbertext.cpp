#include "numbertext.h"

namespace numbers {

QString numberText(qint64 number)
{
    const QString digits = QString::number(number);
    return number < 0 ? digits : QLatin1Char(' ') + digits;
}

double textNumber(QStringView text)
{
    qsizetype i = 0;
    const auto at = [&](qsizetype k) { return k < text.size() ? text[k] : QChar(); };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };

    while (at(i) == u' ' || at(i) == u'\t')
        ++i;
    const qsizetype start = i;
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    const qsizetype digitsStart = i;
    while (isDigit(at(i)))
        ++i;
    if (at(i) == u'.') {
        ++i;
        while (isDigit(at(i)))
            ++i;
    }
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == u'.'))
        return 0;
    return text.sliced(start, i - start).toDouble();
}

} // namespace numbers
