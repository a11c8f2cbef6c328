#include "WebEngineModule.h"

#include "ChineseTranslation.h"
#include "WebEngineBrowser.h"

platform::BrowserView *WebEngineModule::createBrowser(QWidget *parent)
{
    installBrowserChineseTranslation();
    return new WebEngineBrowser(parent);
}
