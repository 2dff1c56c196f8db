#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

#include "desktop/application.h"
#include "testsupport.h"

// The libraries' names, as the code under test uses them.
using namespace desktop;

// Runs inside a Application, the application object of both programs.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void failureReport_data();
    void failureReport();
    void endProgramClosesWindowsWithStatus0();
    void endProgramOutsideTheLoopLeavesLaterLoopsAlone();
    void qtTextsComeFromItsRussianTranslation();
};

namespace {

int visibleMessageBoxes()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(),
        [](const QWidget *w) { return qobject_cast<const QMessageBox *>(w) && w->isVisible(); }));
}

} // namespace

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
    const auto box = answerNextMessageBox();
    int boxesShown = 0;
    QTimer::singleShot(0, &button, [&] {
        // The report holds no loop of its own: each click returns at once.
        for (int n = 0; n < clicks; ++n)
            button.click();
        boxesShown = visibleMessageBoxes();
    });

    QCOMPARE(qApp->exec(), 1);
    QCOMPARE(handlersRun, clicks);
    QCOMPARE(boxesShown, 1);
    QVERIFY(box->seen);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->title, QString("Ошибка программы"));
    QCOMPARE(box->buttons, QStringList{"ОК"}); // Cyrillic: Qt's own translation keeps Latin "OK"
    QCOMPARE(box->text, "Непредвиденная ошибка: программа будет закрыта.\n\nПодробности: " + detail);
    QVERIFY(!button.isVisible());
    QCOMPARE(visibleMessageBoxes(), 0);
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
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
