#include "SoftwareRendering.h"

#include "platform/BrowserStartWarnings.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Qt WebEngine 6.4 writes a log line of this category that reads the format of the shared
// OpenGL context, and there is none: a null dereference as soon as the line is enabled (info
// level is, by default). Qt 6.5 moved the line to debug level and 6.6 no longer reads the
// context; turning both levels off costs nothing but the browser's start-up log.
void quietWebEngineContextLog(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0) {
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtDebugMsg, false);
    }
}

QtMessageHandler previousHandler = nullptr;

void dropExpectedStartWarnings(QtMsgType type, const QMessageLogContext &context,
                               const QString &message)
{
    if (!isExpectedWebEngineStartWarning(type, context, message) && previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void prepareSoftwareRendering()
{
    // Once only: a second installation would make the filter its own previous filter, and it
    // would call itself until the stack overflows.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return;

    previousFilter = QLoggingCategory::installFilter(quietWebEngineContextLog);
    previousHandler = qInstallMessageHandler(dropExpectedStartWarnings);
    // The view's scene graph draws in software instead of asking for an OpenGL context.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The xcb platform makes its OpenGL integration on first demand; with nothing asking for
    // it before this point, the browser's windows do not load Mesa either.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
}
