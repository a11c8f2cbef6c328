#include "WebEngineBrowser.h"

#include "LocalFileConfinement.h"
#include "PageDialogs.h"
#include "PreviewPage.h"
#include "PreviewScheme.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// One profile for every preview, kept until the program ends: nothing of it is stored on disk
// (no cache, cookies or storage outlive the program), and its filter sees every request of
// every page and of all that a page starts.
struct PreviewProfile
{
    QWebEngineProfile *profile = nullptr;
    LocalFileConfinement *confinement = nullptr;
};

PreviewProfile &previewProfile()
{
    static PreviewProfile shared = [] {
        PreviewProfile made;
        made.profile = new QWebEngineProfile(qApp); // no storage name: off the record
        made.confinement = new LocalFileConfinement(made.profile);
        made.profile->setUrlRequestInterceptor(made.confinement);
        made.profile->installUrlSchemeHandler(previewscheme::Name,
                                              new PreviewSchemeHandler(made.profile));

        // The preview must show what the forum shows: pictures and music from the web, and
        // music that starts on its own. A page reads no local file by address of its own.
        QWebEngineSettings *settings = made.profile->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        // A file or link dropped on the view opens in it.
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, true);
        return made;
    }();
    return shared;
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    m_view = new QWebEngineView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    installPreviewPage();
    m_view->setAcceptDrops(true);

    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (m_loadFinished)
            m_loadFinished(ok);
    });
}

WebEngineBrowser::~WebEngineBrowser()
{
    if (!m_shownFile.isEmpty())
        m_confinement->forgetPage(m_shownFile);
}

void WebEngineBrowser::navigateToLocalFile(const QString &path)
{
    m_confinement->showPage(path, m_shownFile);
    m_shownFile = path;
    m_view->load(previewscheme::fromLocalFile(path));
}

void WebEngineBrowser::setLoadFinishedHandler(std::function<void(bool)> handler)
{
    m_loadFinished = std::move(handler);
}

void WebEngineBrowser::setNewWindowHandler(std::function<void(const QUrl &)> handler)
{
    m_newWindow = std::move(handler);
}

void WebEngineBrowser::setRendererEndedHandler(std::function<void(platform::RendererEnd)> handler)
{
    m_rendererEnded = std::move(handler);
}

QUrl WebEngineBrowser::url() const
{
    // A page of the preview's own scheme is a local file to everyone outside the module.
    const QUrl shown = m_view->url();
    const QString file = previewscheme::toLocalFile(shown);
    return file.isEmpty() ? shown : QUrl::fromLocalFile(file);
}

QString WebEngineBrowser::title() const
{
    return m_view->title();
}

void WebEngineBrowser::readPlainText(std::function<void(const QString &)> done)
{
    m_view->page()->toPlainText(std::move(done));
}

void WebEngineBrowser::runJavaScript(const QString &script,
                                     std::function<void(const QVariant &)> done)
{
    m_view->page()->runJavaScript(script, std::move(done));
}

qint64 WebEngineBrowser::rendererProcessId() const
{
    return m_view->page()->renderProcessPid();
}

void WebEngineBrowser::installPreviewPage()
{
    m_dialogs = new PageDialogs(this);
    PreviewProfile &profile = previewProfile();
    m_confinement = profile.confinement;
    auto *page = new PreviewPage(*m_dialogs, profile.profile, m_view);
    m_view->setPage(page);

    // A new window is the user's default browser's job; only what the user started goes there,
    // not a page's own window.open.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) {
                if (request.isUserInitiated() && m_newWindow)
                    m_newWindow(request.requestedUrl());
            });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus || !m_rendererEnded)
                    return;
                using platform::RendererEnd;
                switch (status) {
                case QWebEnginePage::CrashedTerminationStatus:
                    m_rendererEnded(RendererEnd::Crashed);
                    break;
                case QWebEnginePage::KilledTerminationStatus:
                    m_rendererEnded(RendererEnd::Killed);
                    break;
                case QWebEnginePage::AbnormalTerminationStatus:
                    m_rendererEnded(RendererEnd::ExitedAbnormally);
                    break;
                default:
                    // Outside Qt's list: Chromium could not launch a renderer at all.
                    m_rendererEnded(RendererEnd::FailedToStart);
                    break;
                }
            });
}
