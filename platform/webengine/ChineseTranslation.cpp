/*
 * Loads Qt WebEngine's Simplified Chinese catalogue from Qt's translations folder and installs it
 * on the application, parented to it; when no catalogue loads, the translator is deleted at once.
 */
#include "ChineseTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installBrowserChineseTranslation()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before loading, so a failed load is not retried either.
    installed = true;
    // Qt's own translation of Qt WebEngine (qt6-translations-l10n), beside qtbase's.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtwebengine"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
