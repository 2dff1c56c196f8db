#include "racerun.h"

#include <cmath>

const Slots<QString, runnerCount> &roster()
{
    static const Slots<QString, runnerCount> names{{
        QStringLiteral("Анфилатова"),
        QStringLiteral("Дымова"),
        QStringLiteral("Зайцевский"),
        QStringLiteral("Лопухова"),
        QStringLiteral("Мишуева"),
        QStringLiteral("Носырев"),
        QStringLiteral("Облакова"),
        QStringLiteral("Пестов"),
        QStringLiteral("Ручейкова"),
        QStringLiteral("Савкин"),
    }};
    return names;
}

int drawTime(double fraction)
{
    // In double precision: in single precision the product of a fraction just
    // under 1 and 41 rounds up to 41 and gives a time of 101.
    return static_cast<int>(std::floor(fraction * 41)) + 60;
}

QString runnerLine(const QString &surname, const QString &timeText)
{
    return surname + QStringLiteral(" - ") + timeText + QStringLiteral(" с");
}

bool passed(double seconds)
{
    return seconds <= passLimit;
}
