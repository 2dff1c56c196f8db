#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "program.h"

// Runs inside a FormsApplication, the application object of both programs.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void failureInClickIsReportedAndEndsWithStatus1();
    void endProgramClosesWindowsWithStatus0();
};

void TestProgram::failureInClickIsReportedAndEndsWithStatus1()
{
    auto *app = static_cast<FormsApplication *>(qApp);
    QStringList reports;
    app->setFailureReport([&](const QString &text) { reports << text; });

    QPushButton button("Пуск");
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("file 1 is not open"); });
    button.show();
    QTimer::singleShot(0, &button, [&] { QTest::mouseClick(&button, Qt::LeftButton); });

    QCOMPARE(app->exec(), 1);
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.front().startsWith("Непредвиденная ошибка: программа будет закрыта."));
    QVERIFY(reports.front().contains("file 1 is not open"));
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

int main(int argc, char *argv[])
{
    FormsApplication app(argc, argv);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_program.moc"
