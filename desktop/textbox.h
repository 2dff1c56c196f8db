#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace desktop {

// A multi-line result box, as a form places it:
// - its text starts one pixel inside the frame at the left and the top, so
//   the caret never sits on the frame, and it starts right there: the lines
//   the programs write fit the boxes sized for them;
// - it can be told the lines the program may write into it
//   (keepOnOneRow): where its font draws the widest of them wider than the
//   box, it draws in a smaller size, a quarter point at a time, until that
//   line fits on one row. A family wider than the one the form was made with
//   then keeps each line whole instead of wrapping it.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    void keepOnOneRow(const QStringList &lines);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitLines();

    QStringList lines;
    QFont chosen; // as given to the box, before any narrowing
    bool fitting = false;
};

} // namespace desktop
