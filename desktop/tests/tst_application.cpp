#include <QClipboard>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "desktop/application.h"
#include "desktop/messagebox.h"
#include "testsupport.h"

using namespace desktop;

// Runs inside a Application, the application object of both programs.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void problemBoxOverItsWindow();
    void failureReport_data();
    void failureReport();
    void endProgramClosesWindowsWithStatus0();
    void endProgramOutsideTheLoopLeavesLaterLoopsAlone();
    void qtTextsComeFromItsRussianTranslation();
};

namespace {

QList<QMessageBox *> shownMessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            boxes << box;
    return boxes;
}

// Meets the next message box the program shows as its user would, from
// inside the loop that runs while it is up: finds it among the windows,
// hands it to look, then answers it with Enter. A box the checks leave open
// is closed, and without a box the loop is ended, so a failing test fails
// instead of waiting for its time-out. Nothing runs once context is gone.
void meetNextMessageBox(QObject *context, const std::function<void(QMessageBox *)> &look)
{
    QTimer::singleShot(0, context, [look] {
        auto giveUp = qScopeGuard([] {
            const QList<QMessageBox *> open = shownMessageBoxes();
            for (QMessageBox *box : open)
                box->done(0);
            if (open.isEmpty())
                QCoreApplication::exit(-1);
        });
        QTRY_COMPARE(shownMessageBoxes().size(), 1);
        QMessageBox *box = shownMessageBoxes().front();
        QTRY_COMPARE(QApplication::activeWindow(), box);
        look(box);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(shownMessageBoxes().isEmpty());
        giveUp.dismiss();
    });
}

// What every box the program asks its user to answer shows and does: one
// button, «ОК» in Cyrillic letters (Qt's own translation keeps the Latin
// "OK"), with the focus; Ctrl+C copies title and text as plain text; the
// text selects with the mouse.
void checkAnswerBox(
    QMessageBox *box, QMessageBox::Icon icon, const QString &title, const QString &text, const QString &copied)
{
    QCOMPARE(box->icon(), icon);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->buttons().size(), 1);
    QAbstractButton *ok = box->buttons().front();
    QCOMPARE(ok->text(), QString("ОК"));
    QCOMPARE(QApplication::focusWidget(), ok);

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(QApplication::focusWidget(), ok);

    // A drag along the top line selects what it passes over. Only the mouse
    // selects: the text takes no place in the Tab order of the box.
    auto *label = box->findChild<QLabel *>("qt_msgbox_label");
    QVERIFY(label);
    const QRect line = label->contentsRect();
    const int y = line.top() + label->fontMetrics().height() / 2;
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(line.left() + 1, y));
    QTest::mouseMove(label, QPoint(line.right() - 1, y));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(line.right() - 1, y));
    const QString selected = label->selectedText();
    QVERIFY2(selected.size() > 10 && text.startsWith(selected), qPrintable(selected));
    QVERIFY(!(label->textInteractionFlags() & Qt::TextSelectableByKeyboard));
}

} // namespace

void TestProgram::problemBoxOverItsWindow()
{
    QWidget window, other;
    window.setWindowTitle("Form1");
    window.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool met = false;
    meetNextMessageBox(&window, [&](QMessageBox *box) {
        // Over its window, and modal to the whole program.
        QCOMPARE(box->parentWidget(), &window);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), box);
        checkAnswerBox(box, QMessageBox::Warning, "Form1", "Не удалось прочитать файл slova.txt:\nпапка /tmp/x",
            "---------------------------\nForm1\n---------------------------\n"
            "Не удалось прочитать файл slova.txt:\nпапка /tmp/x\n---------------------------\n");
        met = true;
    });
    showProblemBox(&window, "Не удалось прочитать файл slova.txt:\nпапка /tmp/x"); // returns once it is answered
    QVERIFY(met);
    QVERIFY(shownMessageBoxes().isEmpty());
    QVERIFY(window.isVisible());
    QVERIFY(other.isVisible());
}

void TestProgram::failureReport_data()
{
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("detail");
    QTest::newRow("caught where the handler runs") << false << 1 << "file 1 is not open";
    QTest::newRow("out of memory, said in Russian") << true << 1 << "не хватает памяти";
    QTest::newRow("a second failure adds no second report") << false << 2 << "file 1 is not open";
}

void TestProgram::failureReport()
{
    QFETCH(bool, outOfMemory);
    QFETCH(int, clicks);
    QFETCH(QString, detail);
    int handlersRun = 0;
    const auto fail = [&] {
        ++handlersRun;
        if (outOfMemory)
            throw std::bad_alloc();
        throw std::runtime_error("file 1 is not open");
    };
    QPushButton button("Пуск");
    QObject::connect(&button, &QPushButton::clicked, [&] { runClick(fail); });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int boxesShown = 0;
    QTimer::singleShot(0, &button, [&] {
        // The report holds no loop of its own: each click returns at once.
        for (int n = 0; n < clicks; ++n)
            button.click();
        boxesShown = int(shownMessageBoxes().size());
    });
    bool met = false;
    meetNextMessageBox(&button, [&](QMessageBox *box) {
        // It blocks every window, and has none of its own to sit over.
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), box);
        const QString text = "Непредвиденная ошибка: программа будет закрыта.\n\nПодробности: " + detail;
        checkAnswerBox(box, QMessageBox::Critical, "Ошибка программы", text,
            "---------------------------\nОшибка программы\n---------------------------\n" + text
                + "\n---------------------------\n");
        met = true;
    });

    // Answering the report ends the program with status 1.
    QCOMPARE(qApp->exec(), 1);
    QVERIFY(met);
    QCOMPARE(handlersRun, clicks);
    QCOMPARE(boxesShown, 1);
    QVERIFY(!button.isVisible());
    QVERIFY(shownMessageBoxes().isEmpty());
}

void TestProgram::endProgramClosesWindowsWithStatus0()
{
    QWidget window;
    window.show();
    QTimer::singleShot(0, &window, [] { endProgram(); });
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!window.isVisible());
}

void TestProgram::endProgramOutsideTheLoopLeavesLaterLoopsAlone()
{
    QWidget window;
    window.show();
    endProgram();
    QVERIFY(!window.isVisible());
    // A message box's loop, or any other, still runs until it is told to end.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    QCOMPARE(loop.exec(), 7);
}

void TestProgram::qtTextsComeFromItsRussianTranslation()
{
    const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
    QCOMPARE(translators.size(), 1);
    QTranslator *qtTexts = translators.first();
    QVERIFY2(qtTexts->language().startsWith("ru"), qPrintable(qtTexts->language()));
    QVERIFY2(qtTexts->filePath().startsWith(QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
        qPrintable(qtTexts->filePath()));

    // Installed: Qt's own menus differ with it and without it.
    const auto menuTexts = [] {
        QPlainTextEdit multi;
        QLineEdit single;
        QStringList texts;
        for (QWidget *box : {static_cast<QWidget *>(&multi), static_cast<QWidget *>(&single)}) {
            const std::unique_ptr<QMenu> menu(
                box == &multi ? multi.createStandardContextMenu() : single.createStandardContextMenu());
            for (const QAction *action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
        }
        return texts;
    };
    const QStringList translated = menuTexts();
    QVERIFY(QCoreApplication::removeTranslator(qtTexts));
    const QStringList untranslated = menuTexts();
    QCoreApplication::installTranslator(qtTexts);
    QCOMPARE(translated.size(), untranslated.size());
    QVERIFY(translated.size() >= 6);
    for (qsizetype i = 0; i < translated.size(); ++i)
        QVERIFY2(translated[i] != untranslated[i], qPrintable(untranslated[i] + " is not translated"));
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // Fusion, the style the boxes get by default here, lets the mouse select
    // a message box's text by itself; the Windows style does not, so under it
    // a selection shows the library's own setting.
    QApplication::setStyle(QStringLiteral("Windows"));
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
