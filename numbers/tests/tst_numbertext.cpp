/*
 * Checks the text numberText gives for whole numbers: 0 and above get a leading blank in the
 * sign's place, negatives start with the minus. The rows of the data slot feed the one test.
 */
#include <QTest>

#include "numbers/numbertext.h"

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data();
    void numberText();
};

void TestNumberText::numberText_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("time") << qint64(73) << " 73";
    QTest::newRow("hundred") << qint64(100) << " 100";
    // A signed 16-bit integer ends at 32767, so 40000 needs a wider type.
    QTest::newRow("past 16 bits") << qint64(40000) << " 40000";
    QTest::newRow("negative") << qint64(-5) << "-5";
}

void TestNumberText::numberText()
{
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QCOMPARE(numbers::numberText(number), text);
}

QTEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
