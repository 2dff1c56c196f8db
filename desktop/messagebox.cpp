#include "messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

#include "messagebox_p.h"

namespace desktop {

namespace {

// A plain-text copy: the title, then the text between dashed rules.
QString copyOf(const QString &title, const QString &text)
{
    const QString rule = QStringLiteral("---------------------------\n");
    return rule + title + QLatin1Char('\n') + rule + text + QLatin1Char('\n') + rule;
}

// Ctrl+C copies the box's title and text as plain text, and its text can be
// selected with the mouse.
void makeCopyable(QMessageBox &box)
{
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box,
        [&box] { QGuiApplication::clipboard()->setText(copyOf(box.windowTitle(), box.text())); });
}

// A message box with one button, «ОК» in Cyrillic letters: Qt's Russian
// translation keeps the Latin "OK", the one Latin word the window would show.
QMessageBox *answerBox(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
    makeCopyable(*box);
    return box;
}

QString failureText(const QString &detail)
{
    QString text = QStringLiteral("Непредвиденная ошибка: программа будет закрыта.");
    if (!detail.isEmpty())
        text += QStringLiteral("\n\nПодробности: ") + detail;
    return text;
}

const QLatin1String failureReportName("failureReport");

} // namespace

void showProblemBox(QWidget *window, const QString &text)
{
    QMessageBox *box = answerBox(QMessageBox::Warning, window ? window->windowTitle() : QString(), text, window);
    // Modal to the whole program, as exec() makes it: each program has the
    // one window, and nothing else may start while the user reads the box.
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
}

void showFailureReport(const QString &detail)
{
    // Only the first failure is reported; the program is already on its way out.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(
            windows.begin(), windows.end(), [](const QWidget *w) { return w->objectName() == failureReportName; }))
        return;
    QMessageBox *box
        = answerBox(QMessageBox::Critical, QStringLiteral("Ошибка программы"), failureText(detail), nullptr);
    box->setObjectName(failureReportName);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QDialog::finished, qApp, [] {
        // Closing the last window must not queue a quit that would turn status 1 into 0.
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::closeAllWindows();
        QCoreApplication::exit(1);
    });
    box->show();
}

} // namespace desktop
