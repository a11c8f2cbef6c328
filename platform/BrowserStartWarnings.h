#pragma once

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

// Qt WebEngine warns at its start that it was not set up before the application object (the
// shared OpenGL contexts it asks for are what the program does without, on purpose) and that
// it found no graphics backend (it composites in software, as intended). Both are expected,
// so exactly these two lines are kept off the terminal; every other message goes on. The
// first comes while the module's libraries load, so the program's module loader drops it;
// the second comes with the first view, which the module itself watches for.
inline bool isExpectedWebEngineStartWarning(QtMsgType type, const QMessageLogContext &context,
                                            const QString &message)
{
    if (type != QtWarningMsg || qstrcmp(context.category, "default") != 0)
        return false;
    // The second one ends in a line break of its own.
    const QStringView line = QStringView(message).trimmed();
    return line ==
               QLatin1String("Qt WebEngine seems to be initialized from a plugin. Please set "
                             "Qt::AA_ShareOpenGLContexts using QCoreApplication::setAttribute and "
                             "QSGRendererInterface::OpenGLRhi using QQuickWindow::setGraphicsApi "
                             "before constructing QGuiApplication.") ||
           line == QLatin1String("No suitable graphics backend found");
}
