/*
 * Runs the application object inside a real event loop and checks how a program ends: a thrown
 * failure leads to a critical box and status 1, endProgram to status 0, and both leave the windows
 * closed. A further test reads the context menus of text boxes for Russian wording. The tests that
 * call exec first queue their action with a zero timer, because exec blocks until that action
 * makes the loop exit. main builds a FormsApplication itself, since its notify override is the
 * last resort under test.
 */
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <new>
#include <stdexcept>

#include "program.h"
#include "testsupport.h"

// Runs inside a FormsApplication, the application object of both programs.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void failureReport_data();
    void failureReport();
    void endProgramClosesWindowsWithStatus0();
    void boxMenusAreRussian();
};

void TestProgram::failureReport_data()
{
    QTest::addColumn<bool>("throughRunClick");
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<QString>("detail");
    QTest::newRow("caught where the handler runs") << true << false << "file 1 is not open";
    // Thrown straight through Qt's event delivery: the application object's
    // last resort still reports it.
    QTest::newRow("last resort") << false << false << "file 1 is not open";
    // The thrown object is a std::bad_alloc, so the Russian detail cannot come from its what() and
    // has to be put in on the way through runClick.
    QTest::newRow("out of memory, said in Russian") << true << true << "не хватает памяти";
}

void TestProgram::failureReport()
{
    QFETCH(bool, throughRunClick);
    QFETCH(bool, outOfMemory);
    QFETCH(QString, detail);
    const auto fail = [outOfMemory] {
        if (outOfMemory)
            throw std::bad_alloc();
        throw std::runtime_error("file 1 is not open");
    };
    QPushButton button("Пуск");
    if (throughRunClick)
        QObject::connect(&button, &QPushButton::clicked, [&] { runClick(fail); });
    else
        QObject::connect(&button, &QPushButton::clicked, fail);
    button.show();
    const auto box = answerNextMessageBox();
    // The click has to wait in the queue until exec runs: the exit(1) in fail does nothing while
    // no loop is running.
    QTimer::singleShot(0, &button, [&] { QTest::mouseClick(&button, Qt::LeftButton); });

    QCOMPARE(qApp->exec(), 1);
    QVERIFY(box->seen);
    QCOMPARE(box->icon, QMessageBox::Critical);
    QCOMPARE(box->title, QString("Ошибка программы"));
    QCOMPARE(box->buttons, QStringList{"ОК"}); // Cyrillic: Qt's own translation keeps Latin "OK"
    QCOMPARE(box->text, "Непредвиденная ошибка: программа будет закрыта.\n\nПодробности: " + detail);
    QVERIFY(!button.isVisible());
}

void TestProgram::endProgramClosesWindowsWithStatus0()
{
    QWidget window;
    window.show();
    QTimer::singleShot(0, &window, [] { endProgram(); });
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!window.isVisible());
}

void TestProgram::boxMenusAreRussian()
{
    QPlainTextEdit multi;
    QLineEdit single;
    const std::unique_ptr<QMenu> menus[]{std::unique_ptr<QMenu>(multi.createStandardContextMenu()),
        std::unique_ptr<QMenu>(single.createStandardContextMenu())};
    // At least one Cyrillic letter and no Latin one: "&Вставить" matches, "Paste" and "Вставить
    // URL" do not.
    static const QRegularExpression cyrillic("^[^A-Za-z]*[А-Яа-яЁё][^A-Za-z]*$");
    for (const auto &menu : menus) {
        QStringList texts;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section('\t', 0, 0); // without the shortcut
        // An empty menu would otherwise pass the loop below without a single check.
        QVERIFY(texts.size() >= 6);
        QVERIFY2(texts.contains("&Отменить действие") && texts.contains("Выделить всё"), qPrintable(texts.join(", ")));
        for (const QString &text : texts)
            QVERIFY2(cyrillic.match(text).hasMatch(), qPrintable(text));
    }
}

int main(int argc, char *argv[])
{
    FormsApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
