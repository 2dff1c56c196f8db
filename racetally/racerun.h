#pragma once

#include <QString>

#include "numbers/slots.h"

// The arithmetic and text rules of a race run, apart from the window.

inline constexpr int runnerCount = 10;
inline constexpr double passLimit = 80; // seconds; a time of exactly this passes

// Surnames of the fixed roster, rows 1 to 10.
const Slots<QString, runnerCount> &roster();

// A finishing time from a fraction in [0, 1): 60 to 100 whole seconds, each
// of the 41 values for an equal share of the fractions.
int drawTime(double fraction);

// "Анфилатова -  73 с": the time text brings its own leading blank.
QString runnerLine(const QString &surname, const QString &timeText);

bool passed(double seconds);
