#pragma once

#include <QList>

#include <deque>
#include <memory>
#include <stdexcept>

#include "random.h"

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
