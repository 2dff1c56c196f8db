#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <deque>
#include <iostream>

#include "boxtext.h"
#include "form1.h"
#include "racerun.h"
#include "testsupport.h"

namespace {

// A source of fractions that yields the given times in order.
FractionSource timesSource(const QList<int> &times)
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

const QStringList names{"Анфилатова", "Дымова", "Зайцевский", "Лопухова", "Мишуева", "Носырев", "Облакова", "Пестов",
    "Ручейкова", "Савкин"};

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void window();
    void focusAndAccessibility();
    void run_data();
    void run();
    void secondRunAppends();
    void typedTextStaysAndRunFollowsIt();
    void resetEmptiesBoxesOnly();
    void exitClosesWindow();
    void firstRunIsSameOnEveryStart();
};

void TestForm1::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("caption");
    // Twips from the layout, divided by 15.
    QTest::newRow("Label1") << "Label1" << QRect(40, 16, 97, 41) << "Фамилии бегунов";
    QTest::newRow("Label2") << "Label2" << QRect(168, 56, 105, 17) << "Зачет ";
    QTest::newRow("Command2") << "Command2" << QRect(224, 248, 97, 25) << "Сброс";
    QTest::newRow("Command3") << "Command3" << QRect(120, 248, 97, 25) << "Пуск";
    QTest::newRow("Command4") << "Command4" << QRect(328, 248, 89, 25) << "Выход";
    QTest::newRow("Label5") << "Label5" << QRect(184, 24, 241, 25) << "Результаты кросса";
    QTest::newRow("Label6") << "Label6" << QRect(304, 56, 97, 17) << "Н/З";
    QTest::newRow("Text2") << "Text2" << QRect(160, 80, 113, 137) << "";
    QTest::newRow("Text3") << "Text3" << QRect(288, 80, 121, 137) << "";
    QTest::newRow("Text1") << "Text1" << QRect(24, 56, 121, 169) << "";
    QTest::newRow("Text4") << "Text4" << QRect(432, 96, 73, 33) << "";
    QTest::newRow("Label3") << "Label3" << QRect(424, 48, 97, 33) << "Количество зачёт";
}

void TestForm1::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    Form1 form(timesSource({}));
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), caption);
    else if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), caption);
    else
        QCOMPARE(boxText(control), caption);
}

void TestForm1::window()
{
    Form1 form(timesSource({}));
    QCOMPARE(form.windowTitle(), QString("РЕЗУЛЬТАТЫ  кросса"));
    QCOMPARE(form.size(), QSize(536, 305));

    for (QLabel *label : {form.Label1, form.Label2, form.Label5, form.Label6}) {
        QCOMPARE(label->font().weight(), QFont::Black);
        QVERIFY2(QFontInfo(label->font()).bold(), qPrintable(label->objectName() + " is not drawn heavy"));
        QVERIFY(QFontMetrics(label->font()).inFont(QChar(u'Ф')));
    }
    QCOMPARE(form.Label5->font().pointSizeF(), 12.0);
    QCOMPARE(form.Label1->font().pointSizeF(), 9.75);
    QCOMPARE(form.Label3->font().weight(), QFont::Normal);
    QCOMPARE(form.Label3->font().pointSizeF(), 9.75);
    QVERIFY(QFontMetrics(form.Label3->font()).inFont(QChar(u'ё')));
    for (QPushButton *button : {form.Command2, form.Command3, form.Command4}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

void TestForm1::focusAndAccessibility()
{
    Form1 form(timesSource({}));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QList<QWidget *> order{
        form.Command2, form.Command3, form.Command4, form.Text2, form.Text3, form.Text1, form.Text4, form.Command2};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QCOMPARE(QApplication::focusWidget(), order[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), form.Command2); // round again
    QCOMPARE(boxText(form.Text1), QString()); // Tab moved on, typed nothing

    const QList<std::pair<QWidget *, QString>> names{{form.Text1, "Фамилии бегунов"}, {form.Text2, "Зачет "},
        {form.Text3, "Н/З"}, {form.Text4, "Количество зачёт"}, {form.Command3, "Пуск"}};
    for (const auto &[widget, name] : names)
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), name);
}

void TestForm1::run_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<int>>("passRows"); // rows 1..10 that pass
    QTest::newRow("80 passes, 81 does not")
        << QList<int>{80, 81, 60, 100, 79, 82, 73, 95, 80, 81} << QList<int>{1, 3, 5, 7, 9};
    QTest::newRow("ten passes") << QList<int>(10, 60) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("no pass") << QList<int>(10, 100) << QList<int>{};
}

void TestForm1::run()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, passRows);
    Form1 form(timesSource(times));
    QTest::mouseClick(form.Command3, Qt::LeftButton);

    QStringList all, passedNames, failedNames;
    for (int row = 1; row <= 10; ++row) {
        const QString &name = names[row - 1];
        all << QString("%1 -  %2 с").arg(name).arg(times[row - 1]);
        (passRows.contains(row) ? passedNames : failedNames) << name;
        QCOMPARE(form.raceTable[row][1], name);
        QCOMPARE(form.raceTable[row][2], " " + QString::number(times[row - 1]));
    }
    QCOMPARE(boxText(form.Text1), lines(all));
    QCOMPARE(boxText(form.Text2), lines(passedNames));
    QCOMPARE(boxText(form.Text3), lines(failedNames));
    QCOMPARE(boxText(form.Text4), " " + QString::number(passRows.size()));
    QCOMPARE(form.passCount, passRows.size());
}

void TestForm1::secondRunAppends()
{
    Form1 form(timesSource(QList<int>(10, 70) + QList<int>{90, 90, 90, 90, 90, 90, 90, 90, 90, 80}));
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    const QString firstText1 = boxText(form.Text1);
    QTest::mouseClick(form.Command3, Qt::LeftButton);

    QVERIFY(boxText(form.Text1).startsWith(firstText1));
    QCOMPARE(boxText(form.Text1).count("\r\n"), 20);
    QVERIFY(boxText(form.Text1).endsWith("Пестов -  90 с\r\nРучейкова -  90 с\r\nСавкин -  80 с\r\n"));
    QCOMPARE(boxText(form.Text2), lines(names + QStringList{"Савкин"}));
    QCOMPARE(boxText(form.Text3), lines(names.mid(0, 9)));
    QCOMPARE(boxText(form.Text4), QString(" 1")); // replaced, not appended
}

void TestForm1::typedTextStaysAndRunFollowsIt()
{
    Form1 form(timesSource(QList<int>(10, 75)));
    form.show();
    typeText(form.Text1, "мой текст");
    typeText(form.Text3, "x");
    typeText(form.Text4, "7");
    QTest::mouseClick(form.Command3, Qt::LeftButton);

    QVERIFY(boxText(form.Text1).startsWith("мой текстАнфилатова -  75 с\r\nДымова"));
    QCOMPARE(boxText(form.Text3), QString("x")); // nobody failed: nothing appended
    QCOMPARE(boxText(form.Text4), QString(" 10"));
}

void TestForm1::resetEmptiesBoxesOnly()
{
    Form1 form(timesSource(QList<int>(10, 85) + QList<int>(10, 65)));
    form.show();
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    typeText(form.Text2, "набрано");
    const auto table = form.raceTable;

    QTest::mouseClick(form.Command2, Qt::LeftButton);
    for (QWidget *box : {static_cast<QWidget *>(form.Text1), static_cast<QWidget *>(form.Text2),
             static_cast<QWidget *>(form.Text3), static_cast<QWidget *>(form.Text4)})
        QCOMPARE(boxText(box), QString());
    QCOMPARE(form.raceTable, table);
    QCOMPARE(form.passCount, 0);

    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QCOMPARE(boxText(form.Text1).count("\r\n"), 10);
    QVERIFY(boxText(form.Text1).startsWith("Анфилатова -  65 с\r\n"));
    QCOMPARE(boxText(form.Text2), lines(names));
    QCOMPARE(boxText(form.Text3), QString());
}

void TestForm1::exitClosesWindow()
{
    Form1 form(timesSource(QList<int>(10, 70)));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QTest::mouseClick(form.Command4, Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

void TestForm1::firstRunIsSameOnEveryStart()
{
    const auto firstRuns = [] {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--print-runs"});
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return QStringList();
        return QString::fromUtf8(child.readAllStandardOutput()).split("\f");
    };
    const QStringList start1 = firstRuns();
    const QStringList start2 = firstRuns();
    QCOMPARE(start1.size(), 2);
    QCOMPARE(start1, start2);

    static const QRegularExpression line("^(\\S+) -  (\\d+) с$");
    const QStringList runLines = start1[0].split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(runLines.size(), 10);
    for (qsizetype i = 0; i < runLines.size(); ++i) {
        const auto match = line.match(runLines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(runLines[i]));
        QCOMPARE(match.captured(1), names[i]);
        QVERIFY(match.captured(2).toInt() >= 60 && match.captured(2).toInt() <= 100);
    }
    // A second window in the same program goes on with the sequence.
    QVERIFY(start1[1] != start1[0]);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--print-runs") == 0) {
        // One run in each of two windows, as a freshly started program does them.
        for (int n = 0; n < 2; ++n) {
            Form1 form;
            QTest::mouseClick(form.Command3, Qt::LeftButton);
            std::cout << (n ? "\f" : "") << boxText(form.Text1).toStdString();
        }
        return 0;
    }
    TestForm1 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_form1.moc"
