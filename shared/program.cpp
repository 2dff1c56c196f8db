#include "program.h"

#include <QMessageBox>

#include <exception>

namespace {

void showFailureBox(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка программы"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

FormsApplication::FormsApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , failureReport(showFailureBox)
{ }

bool FormsApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        fail(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        fail(QString());
    }
    return false;
}

QString FormsApplication::failureText(const QString &detail)
{
    QString text = QStringLiteral("Непредвиденная ошибка: программа будет закрыта.");
    if (!detail.isEmpty())
        text += QStringLiteral("\n\nПодробности: ") + detail;
    return text;
}

void FormsApplication::fail(const QString &detail)
{
    // Only the first failure is reported; the program is already on its way out.
    if (failing)
        return;
    failing = true;
    failureReport(failureText(detail));
    // Closing the last window must not queue a quit that would turn status 1 into 0.
    setQuitOnLastWindowClosed(false);
    closeAllWindows();
    exit(1);
}

void showProblemBox(QWidget *window, const QString &text)
{
    QMessageBox::warning(window, window ? window->windowTitle() : QString(), text);
}

void endProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}
