#pragma once

#include <QList>

#include <deque>
#include <memory>
#include <stdexcept>

#include "random.h"

// The times of the first race a process draws: the generator's fixed start.
// A change of seed or algorithm shows wherever this is compared.
inline const QList<int> firstRaceTimes{93, 97, 65, 97, 85, 63, 71, 82, 99, 99};

// A source of fractions that draws the given times in order; asked for more,
// it fails.
inline racetally::FractionSource timesSource(const QList<int> &times)
{
    auto queue = std::make_shared<std::deque<int>>(times.begin(), times.end());
    return [queue] {
        if (queue->empty())
            throw std::logic_error("test asked for more times than it gave");
        const int t = queue->front();
        queue->pop_front();
        return (t - 60 + 0.5) / 41;
    };
}
