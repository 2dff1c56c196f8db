#include "application.h"

#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "accessibility_p.h"
#include "messagebox_p.h"

namespace desktop {

namespace {

// What a failure says about itself, taken inside the catch so that nothing
// else runs while the exception is live.
template <typename Call> std::optional<QString> failureOf(Call &&call)
{
    try {
        call();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("не хватает памяти");
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QString();
    }
    return std::nullopt;
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installAccessibleInterfaces();
    // Without the translation Qt's texts stay English; the window works either way.
    auto *qtTexts = new QTranslator(this);
    if (qtTexts->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
}

void runClick(const std::function<void()> &handler)
{
    if (const auto failure = failureOf(handler))
        showFailureReport(*failure);
}

QIcon programIcon(const QString &program)
{
    // Raw pixels made from the PNGs at build time: decoding a PNG here would
    // first scan every image plug-in Qt has, which costs more start-up than
    // the icons themselves.
    QIcon icon;
    for (int size : {48, 64}) {
        QFile file(QStringLiteral(":/icons/%1/%2.argb").arg(size).arg(program));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        quint32 dimensions[2] = {0, 0};
        if (bytes.size() < qsizetype(sizeof dimensions))
            continue;
        std::memcpy(dimensions, bytes.constData(), sizeof dimensions);
        const int width = int(dimensions[0]), height = int(dimensions[1]);
        if (bytes.size() != qsizetype(sizeof dimensions) + qsizetype(width) * height * 4)
            continue;
        const QImage image(reinterpret_cast<const uchar *>(bytes.constData()) + sizeof dimensions, width, height,
            qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image.copy()));
    }
    return icon;
}

void endProgram()
{
    QApplication::closeAllWindows();
    // quit, not exit(0): outside an event loop quit does nothing, where exit
    // would make every event loop started later, a message box's too, return
    // at once.
    QCoreApplication::quit();
}

} // namespace desktop
