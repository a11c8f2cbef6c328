/*
 * Finds and loads the browser module plugin, caches its factory, and builds a media-support query
 * on top of the view's script runner. loadBrowserModule tries the file set by
 * setBrowserModuleFile, or else the candidates beside the program and under the install directory,
 * in order, and collects each failure for the caller. loadFrom silences the expected WebEngine
 * start warnings only while the plugin is instantiated. setBrowserModuleFile forgets the cached
 * factory so that the next load uses the new file.
 */
#include "BrowserModule.h"

#include "BrowserStartWarnings.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QStringList>

#ifndef OHE_BROWSER_MODULE_NAME
#define OHE_BROWSER_MODULE_NAME "ostrelhtml_webengine"
#endif
#ifndef OHE_BROWSER_MODULE_INSTALL_DIR
#define OHE_BROWSER_MODULE_INSTALL_DIR "../lib/ostrelhtml"
#endif

namespace platform {
namespace {

// Empty means the candidates are searched; only setBrowserModuleFile sets it.
QString &explicitModuleFile()
{
    static QString file;
    return file;
}

BrowserFactory *&loadedFactory()
{
    static BrowserFactory *factory = nullptr;
    return factory;
}

// The loader stays alive and the library is never unloaded: widgets made by the module
// may outlive any one preview, and Qt WebEngine cannot be started twice in one process.
BrowserFactory *loadFrom(const QString &file, QString *error)
{
    auto *loader = new QPluginLoader(file, qApp);
    // Qt WebEngine's libraries warn as they load of a start that is expected here.
    static QtMessageHandler previousHandler = nullptr;
    // The lambda must capture nothing to convert to QtMessageHandler, so the handler it replaces
    // is kept in a static; that handler is put back right after instance().
    previousHandler = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!isExpectedWebEngineStartWarning(type, context, message) && previousHandler)
                previousHandler(type, context, message);
        });
    QObject *root = loader->instance();
    qInstallMessageHandler(previousHandler);
    if (!root) {
        *error = loader->errorString();
        delete loader;
        return nullptr;
    }
    auto *factory = qobject_cast<BrowserFactory *>(root);
    if (!factory) {
        *error = QStringLiteral("%1 不是本程序的浏览器模块。")
                     .arg(QDir::toNativeSeparators(loader->fileName()));
        // The library loaded, but its root object does not implement BrowserFactory, so the
        // library is unloaded before its loader is deleted.
        loader->unload();
        delete loader;
        return nullptr;
    }
    return factory;
}

} // namespace

void BrowserView::canPlayTypes(const QStringList &types,
                               std::function<void(const QVariantMap &)> done)
{
    QStringList quoted;
    for (const QString &type : types)
        quoted << QLatin1Char('\'') + type + QLatin1Char('\'');
    // One script asks a fresh video element about every type and returns an object keyed by type;
    // a result that is not an object becomes an empty map through toMap.
    const QString script = QStringLiteral("(function () {"
                                          "  var video = document.createElement('video');"
                                          "  var answers = {};"
                                          "  [%1].forEach(function (type) {"
                                          "    answers[type] = video.canPlayType(type);"
                                          "  });"
                                          "  return answers;"
                                          "})()")
                               .arg(quoted.join(QLatin1Char(',')));
    runJavaScript(script,
                  [done = std::move(done)](const QVariant &result) { done(result.toMap()); });
}

QStringList browserModuleCandidates(const QString &programFolderPath)
{
    const QDir programFolder(programFolderPath.isEmpty() ? QCoreApplication::applicationDirPath()
                                                         : programFolderPath);
    const QString name = QStringLiteral(OHE_BROWSER_MODULE_NAME);
    // With program folder /opt/x/bin and the default names, this gives
    // /opt/x/bin/ostrelhtml_webengine and /opt/x/lib/ostrelhtml/ostrelhtml_webengine.
    return {programFolder.filePath(name),
            QDir::cleanPath(programFolder.filePath(QStringLiteral(OHE_BROWSER_MODULE_INSTALL_DIR) +
                                                   QLatin1Char('/') + name))};
}

void setBrowserModuleFile(const QString &file)
{
    explicitModuleFile() = file;
    // Forgets any factory already loaded, so the next loadBrowserModule tries the new file; the
    // old library stays loaded.
    loadedFactory() = nullptr;
}

BrowserFactory *loadBrowserModule(QString *why)
{
    if (loadedFactory())
        return loadedFactory();

    const QStringList candidates = explicitModuleFile().isEmpty()
                                       ? browserModuleCandidates()
                                       : QStringList{explicitModuleFile()};
    QStringList errors;
    for (const QString &file : candidates) {
        QString error;
        if (BrowserFactory *factory = loadFrom(file, &error)) {
            loadedFactory() = factory;
            return factory;
        }
        // Each failed candidate adds one line, the file and then its reason; the lines reach `why`
        // only when every candidate fails.
        errors << QDir::toNativeSeparators(file) + QStringLiteral("：") + error;
    }
    if (why)
        *why = errors.join(QLatin1Char('\n'));
    return nullptr;
}

} // namespace platform
