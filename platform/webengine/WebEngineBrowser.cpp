#include "WebEngineBrowser.h"

#include "LocalFileConfinement.h"
#include "PageDialogs.h"
#include "PreviewPage.h"

#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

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

    // The preview must show what the forum shows: the page sits in a local file, but its
    // pictures and music come from the web, and the music starts on its own.
    QWebEngineSettings *settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // A file or link dropped on the view opens in it.
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, true);
    m_view->setAcceptDrops(true);

    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (m_loadFinished)
            m_loadFinished(ok);
    });
}

void WebEngineBrowser::navigateToLocalFile(const QString &path)
{
    m_confinement->setPage(path);
    m_view->load(QUrl::fromLocalFile(path));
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
    return m_view->url();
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
    auto *page = new PreviewPage(*m_dialogs, m_view);
    m_confinement = new LocalFileConfinement(page);
    page->setUrlRequestInterceptor(m_confinement);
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
