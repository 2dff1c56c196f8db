#pragma once

#include "desktop/textbox.h"
#include "race.h"

namespace racetally {

// The box of the runners' times: each result line stays on one row in
// whatever family the desktop draws it, for every runner and every time.
class TimesBox : public desktop::TextBox
{
public:
    explicit TimesBox(QWidget *parent = nullptr)
        : desktop::TextBox(parent)
    {
        keepOnOneRow(everyResultLine());
    }
};

} // namespace racetally
