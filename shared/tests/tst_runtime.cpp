/*
 * Checks the helpers that turn numbers into text and back, and those that read and write the text
 * of a box. Two of the box tests run the same steps on a QPlainTextEdit and a QLineEdit, because
 * both have to give back text with CR LF line ends although the widgets store it differently. The
 * box contents are read back through boxText, so writing and reading are tested as a pair.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "boxtext.h"
#include "numbers.h"
#include "testsupport.h"

class TestRuntime : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data();
    void numberText();
    void textNumber_data();
    void textNumber();
    void appendLine_data();
    void appendLine();
    void setBoxTextKeepsLineEnds();
    void typedTextIsKept();
    void programWritesAreNoUndoStep_data();
    void programWritesAreNoUndoStep();
};

void TestRuntime::numberText_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    // A number that is not negative gets a blank where the sign would stand: 73 becomes " 73",
    // while -5 stays "-5".
    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("time") << qint64(73) << " 73";
    QTest::newRow("hundred") << qint64(100) << " 100";
    QTest::newRow("past 16 bits") << qint64(40000) << " 40000";
    QTest::newRow("negative") << qint64(-5) << "-5";
}

void TestRuntime::numberText()
{
    QFETCH(qint64, number);
    QFETCH(QString, text);
    // The :: reaches the global function; without it the name would mean this test slot, which
    // takes no argument.
    QCOMPARE(::numberText(number), text);
}

void TestRuntime::textNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("sign blank") << " 73" << 73.0;
    QTest::newRow("no blank") << "80" << 80.0;
    QTest::newRow("many blanks and a tab") << "  \t 81" << 81.0;
    // Reading ends at the first character that cannot belong to the number, so " 100 с" gives 100.
    // Where no digit is found the result is 0, not an error.
    QTest::newRow("stops at a letter") << " 100 с" << 100.0;
    QTest::newRow("fraction") << " 7.5" << 7.5;
    QTest::newRow("negative") << "-12" << -12.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("lone sign") << " -" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
}

void TestRuntime::textNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(::textNumber(text), number);
}

void TestRuntime::appendLine_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("after");
    for (bool multi : {true, false}) {
        const char *kind = multi ? "multi-line: " : "one line: ";
        QTest::addRow("%sinto empty", kind) << multi << "" << QStringList{"a"} << "a\r\n";
        QTest::addRow("%stwo lines", kind) << multi << "" << QStringList{"a", "b"} << "a\r\nb\r\n";
        QTest::addRow("%sempty line", kind) << multi << "" << QStringList{""} << "\r\n";
        // The line end goes after the new text and none goes before it: "abc" plus "d" gives
        // "abcd\r\n".
        QTest::addRow("%sno break after earlier text", kind) << multi << "abc" << QStringList{"d"} << "abcd\r\n";
        QTest::addRow("%safter a line end", kind) << multi << "x\r\n" << QStringList{"y"} << "x\r\ny\r\n";
        QTest::addRow("%sCyrillic", kind) << multi << "" << QStringList{"Дымова -  60 с"} << "Дымова -  60 с\r\n";
    }
}

void TestRuntime::appendLine()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, before);
    QFETCH(QStringList, lines);
    QFETCH(QString, after);
    QPlainTextEdit multi;
    QLineEdit single;
    QWidget *box = multiLine ? static_cast<QWidget *>(&multi) : &single;

    setBoxText(box, before);
    for (const QString &line : lines)
        ::appendLine(box, line);
    QCOMPARE(boxText(box), after);
}

void TestRuntime::setBoxTextKeepsLineEnds()
{
    QPlainTextEdit box;
    setBoxText(&box, "a\r\nb\r\n");
    // Two line ends make three blocks: "a", "b" and an empty last one.
    QCOMPARE(box.document()->blockCount(), 3); // shown as lines, not as control characters
    QCOMPARE(boxText(&box), QString("a\r\nb\r\n"));
    setBoxText(&box, QString());
    QCOMPARE(boxText(&box), QString());
}

void TestRuntime::typedTextIsKept()
{
    QPlainTextEdit box;
    box.show();
    QTest::keyClicks(&box, "ab");
    // Return starts a new block in the document, yet boxText has to report it as CR LF, the same
    // as a line end written by the program.
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "c");
    ::appendLine(&box, "d");
    QCOMPARE(boxText(&box), QString("ab\r\ncd\r\n"));
}

void TestRuntime::programWritesAreNoUndoStep_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("append");
    QTest::newRow("multi-line, appendLine") << true << true;
    QTest::newRow("multi-line, set") << true << false;
    QTest::newRow("one line, appendLine") << false << true;
    QTest::newRow("one line, set") << false << false;
}

void TestRuntime::programWritesAreNoUndoStep()
{
    QFETCH(bool, multiLine);
    QFETCH(bool, append);
    QPlainTextEdit multi;
    QLineEdit single;
    QWidget *box = multiLine ? static_cast<QWidget *>(&multi) : &single;
    box->show();
    const auto undo = [box] { QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier); };

    typeText(box, "ab");
    if (append)
        ::appendLine(box, "x");
    else
        setBoxText(box, "x\r\n");
    // What the box holds after the write is the floor for the undo steps below: "abx\r\n" after
    // appendLine, "x\r\n" after setBoxText.
    const QString written = boxText(box);
    undo();
    QCOMPARE(boxText(box), written); // neither the write nor the typing before it

    typeText(box, "c");
    QVERIFY(boxText(box) != written);
    undo();
    QCOMPARE(boxText(box), written); // the user's own typing is undone
    // One undo too many must not reach past the program's write.
    undo();
    QCOMPARE(boxText(box), written);
}

QTEST_MAIN(TestRuntime)
#include "tst_runtime.moc"
