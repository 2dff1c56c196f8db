#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include "desktop/boxtext.h"
#include "testsupport.h"

using namespace desktop;

// A box's text as the programs read and write it: whole, every line ended by
// CR LF, in a multi-line box and in a one-line box alike.
class TestBoxText : public QObject
{
    Q_OBJECT

private slots:
    void appendLine_data();
    void appendLine();
    void appendLines_data() { appendLine_data(); }
    void appendLines();
    void appendLinesIsOneEdit();
    void setBoxTextKeepsLineEnds();
    void typedTextIsKept();
    void programWritesAreNoUndoStep_data();
    void programWritesAreNoUndoStep();
};

void TestBoxText::appendLine_data()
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
        QTest::addRow("%sno break after earlier text", kind) << multi << "abc" << QStringList{"d"} << "abcd\r\n";
        QTest::addRow("%safter a line end", kind) << multi << "x\r\n" << QStringList{"y"} << "x\r\ny\r\n";
        QTest::addRow("%sno lines", kind) << multi << "abc" << QStringList{} << "abc";
        QTest::addRow("%sCyrillic", kind) << multi << "" << QStringList{"Дымова -  60 с"} << "Дымова -  60 с\r\n";
        // A multi-line box has no lone CR: it breaks the line there. A
        // one-line box keeps every character.
        QTest::addRow("%slone CR", kind) << multi << "" << QStringList{"a\rb"} << (multi ? "a\r\nb\r\n" : "a\rb\r\n");
    }
}

void TestBoxText::appendLine()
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
        desktop::appendLine(box, line);
    QCOMPARE(boxText(box), after);
}

// All lines at once give what the lines one by one give.
void TestBoxText::appendLines()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, before);
    QFETCH(QStringList, lines);
    QFETCH(QString, after);
    QPlainTextEdit multi;
    QLineEdit single;
    QWidget *box = multiLine ? static_cast<QWidget *>(&multi) : &single;

    setBoxText(box, before);
    desktop::appendLines(box, lines);
    QCOMPARE(boxText(box), after);
}

// Ten lines are one change of the document, at its end: what a screen
// reader hears of as one insertion.
void TestBoxText::appendLinesIsOneEdit()
{
    QPlainTextEdit box;
    setBoxText(&box, "x\r\n");
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("Строка %1").arg(i);
    const QString added = lines.join("\r\n") + "\r\n";
    QList<QList<int>> changes;
    connect(box.document(), &QTextDocument::contentsChange, this, [&changes](int position, int removed, int added) {
        changes.append({position, removed, added});
    });

    desktop::appendLines(&box, lines);
    QCOMPARE(changes.size(), 1);
    // One character a CR LF in the box.
    QCOMPARE(changes.front(), (QList<int>{2, 0, int(added.size()) - 10}));
    QCOMPARE(boxText(&box), "x\r\n" + added);
    QCOMPARE(box.textCursor().position(), 0);

    // No lines are no edit, and the caret stays.
    box.moveCursor(QTextCursor::End);
    desktop::appendLines(&box, {});
    QCOMPARE(changes.size(), 1);
    QCOMPARE(box.textCursor().position(), box.document()->characterCount() - 1);
}

void TestBoxText::setBoxTextKeepsLineEnds()
{
    QPlainTextEdit box;
    setBoxText(&box, "a\r\nb\r\n");
    QCOMPARE(box.document()->blockCount(), 3); // shown as lines, not as control characters
    QCOMPARE(boxText(&box), QString("a\r\nb\r\n"));
    setBoxText(&box, "a\rb\r\n");
    QCOMPARE(box.document()->blockCount(), 3);
    QCOMPARE(boxText(&box), QString("a\r\nb\r\n"));
    setBoxText(&box, QString());
    QCOMPARE(boxText(&box), QString());
}

void TestBoxText::typedTextIsKept()
{
    QPlainTextEdit box;
    box.show();
    QTest::keyClicks(&box, "ab");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "c");
    desktop::appendLine(&box, "d");
    QCOMPARE(boxText(&box), QString("ab\r\ncd\r\n"));
}

void TestBoxText::programWritesAreNoUndoStep_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("write");
    for (bool multi : {true, false})
        for (const char *write : {"appendLine", "appendLines", "setBoxText"})
            QTest::addRow("%s, %s", multi ? "multi-line" : "one line", write) << multi << QString(write);
}

void TestBoxText::programWritesAreNoUndoStep()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, write);
    QPlainTextEdit multi;
    QLineEdit single;
    QWidget *box = multiLine ? static_cast<QWidget *>(&multi) : &single;
    box->show();
    const auto undo = [box] { QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier); };

    typeText(box, "ab");
    if (write == "appendLine")
        desktop::appendLine(box, "x");
    else if (write == "appendLines")
        desktop::appendLines(box, {"x", "y"});
    else
        setBoxText(box, "x\r\n");
    const QString written = boxText(box);
    undo();
    QCOMPARE(boxText(box), written); // neither the write nor the typing before it

    typeText(box, "c");
    QVERIFY(boxText(box) != written);
    undo();
    QCOMPARE(boxText(box), written); // the user's own typing is undone
    undo();
    QCOMPARE(boxText(box), written);
}

QTEST_MAIN(TestBoxText)
#include "tst_boxtext.moc"
