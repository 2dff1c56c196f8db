/*
 * Draws a race and turns it into text and counts. drawRace pairs the roster with times from
 * drawTime, passed applies the limit that countPasses uses over the whole array, and resultLine
 * words one result. No state is kept between calls apart from the constant roster.
 */
#include "race.h"

#include <algorithm>
#include <cmath>

#include "numbers/numbertext.h"

namespace racetally {

const std::array<QString, runnerCount> &roster()
{
    static const std::array<QString, runnerCount> names{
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
    };
    return names;
}

int drawTime(double fraction)
{
    // In double precision: in single precision the product of a fraction just
    // under 1 and 41 rounds up to 41 and gives a time of 101.
    return static_cast<int>(std::floor(fraction * 41)) + 60;
}

RaceResults drawRace(const FractionSource &fractions)
{
    RaceResults results;
    // Each runner takes one fraction, in roster order, so the order of the source decides who gets
    // which time.
    for (int i = 0; i < runnerCount; ++i)
        results[i] = {roster()[i], drawTime(fractions())};
    return results;
}

bool passed(const RunnerResult &result)
{
    return result.seconds <= passLimit;
}

int countPasses(const RaceResults &results)
{
    return static_cast<int>(std::count_if(results.begin(), results.end(), passed));
}

QString resultLine(const RunnerResult &result)
{
    return result.surname + QStringLiteral(" - ") + numbers::numberText(result.seconds) + QStringLiteral(" с");
}

QStringList everyResultLine()
{
    QStringList lines;
    // drawTime of 0 and of the largest double below 1 give the two ends, 60 and 100: 41 times for
    // ten runners make 410 lines.
    for (const QString &surname : roster())
        for (int seconds = drawTime(0); seconds <= drawTime(std::nextafter(1.0, 0.0)); ++seconds)
            lines << resultLine({surname, seconds});
    return lines;
}

} // namespace racetally
