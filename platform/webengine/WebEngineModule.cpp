#include "WebEngineModule.h"

#include "ChineseTranslation.h"
#include "SoftwareRendering.h"
#include "WebEngineBrowser.h"

platform::BrowserView *WebEngineModule::createBrowser(QWidget *parent)
{
    installBrowserChineseTranslation();
    prepareSoftwareRendering();
    return new WebEngineBrowser(parent);
}
