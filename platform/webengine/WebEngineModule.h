#pragma once

#include "platform/BrowserModule.h"

#include <QObject>

// The module's root object, found by the program's QPluginLoader.
class WebEngineModule : public QObject, public platform::BrowserFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OstrelHtmlBrowserFactory_iid)
    Q_INTERFACES(platform::BrowserFactory)

public:
    platform::BrowserView *createBrowser(QWidget *parent) override;
};
