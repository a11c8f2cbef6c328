#include "WebEngineModule.h"

#include "WebEngineBrowser.h"

platform::BrowserView *WebEngineModule::createBrowser(QWidget *parent)
{
    return new WebEngineBrowser(parent);
}
