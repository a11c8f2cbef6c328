#include "WebEngineModule.h"

#include "ChineseTranslation.h"
#include "PreviewScheme.h"
#include "SoftwareRendering.h"
#include "WebEngineBrowser.h"

platform::BrowserView *WebEngineModule::createBrowser(QWidget *parent)
{
    // Before anything of Qt WebEngine exists, which fixes the schemes it knows.
    previewscheme::registerScheme();
    installBrowserChineseTranslation();
    prepareSoftwareRendering();
    preparePreviewProfile();
    return new WebEngineBrowser(parent);
}
