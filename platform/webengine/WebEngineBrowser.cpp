#include "WebEngineBrowser.h"

#include "ChromiumSwitches.h"
#include "InPlaceUpdate.h"
#include "LocalFileConfinement.h"
#include "PageDialogs.h"
#include "PreviewPage.h"
#include "PreviewScheme.h"

#include <QApplication>
#include <QDir>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <csignal>
#include <utility>

namespace {

// One profile for every preview, kept until the program ends: nothing of it is stored on disk
// (no cache, cookies or storage outlive the program), and its filter sees every request of
// every page and of all that a page starts.
struct PreviewProfile
{
    QWebEngineProfile *profile = nullptr;
    LocalFileConfinement *confinement = nullptr;
    MemoryPages memoryPages;
};

PreviewProfile &previewProfile()
{
    static PreviewProfile made;
    static const bool ready = [] {
        made.confinement = new LocalFileConfinement(made.memoryPages, qApp);
        const ChromiumSwitches switches(made.confinement->chromiumSwitches());
        made.profile = new QWebEngineProfile(qApp); // no storage name: off the record
        made.confinement->setParent(made.profile);
        made.profile->setUrlRequestInterceptor(made.confinement);
        const LocalFileConfinement *confinement = made.confinement;
        made.profile->installUrlSchemeHandler(
            previewscheme::Name, new PreviewSchemeHandler(
                                     made.memoryPages,
                                     [confinement](const QString &path, const QUrl &initiator) {
                                         return confinement->mayServeUnderScheme(path, initiator);
                                     },
                                     made.profile));
        QWebEngineScript seal;
        seal.setName(QStringLiteral("ostrel-seal"));
        seal.setSourceCode(LocalFileConfinement::everyFrameScript());
        seal.setInjectionPoint(QWebEngineScript::DocumentCreation);
        seal.setWorldId(QWebEngineScript::MainWorld);
        seal.setRunsOnSubFrames(true);
        made.profile->scripts()->insert(seal);

        // The preview must show what the forum shows: pictures and music from the web, and
        // music that starts on its own. A page reads no local file by address of its own.
        QWebEngineSettings *settings = made.profile->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        // A file or link dropped on the view opens in it.
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, true);
        return true;
    }();
    Q_UNUSED(ready);
    return made;
}

} // namespace

void preparePreviewProfile()
{
    previewProfile();
}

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

    m_inPlaceLimit.setSingleShot(true);
    m_inPlaceLimit.setInterval(platform::InPlaceTimeLimitMs);
    connect(&m_inPlaceLimit, &QTimer::timeout, this, &WebEngineBrowser::inPlaceOverTime);

    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (m_memoryPageLoading)
            memoryPageLoaded(ok);
        if (m_loadFinished)
            m_loadFinished(ok);
    });
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The view goes first, while this object is whole: script answers it gives on its way out
    // find no request waiting.
    m_inPlaceDone = {};
    ++m_inPlaceRequest;
    delete m_view;
    m_view = nullptr;
    if (!m_memoryPath.isEmpty())
        previewProfile().memoryPages.remove(m_memoryPath);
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

QPointF WebEngineBrowser::scrollPosition() const
{
    return m_view->page()->scrollPosition();
}

void WebEngineBrowser::setTakesFocusOnLoad(bool takes)
{
    m_view->page()->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, takes);
}

void WebEngineBrowser::showPageInPlace(const QString &virtualPath, const QByteArray &page,
                                       std::function<void(platform::InPlaceOutcome)> done)
{
    // One request at a time: one still under way is over.
    if (m_inPlaceDone)
        finishInPlace(platform::InPlaceOutcome::Failed);
    const quint64 request = ++m_inPlaceRequest;
    m_inPlaceDone = std::move(done);
    m_probing = false;
    m_inPlaceLimit.start(platform::InPlaceTimeLimitMs);

    MemoryPages &memoryPages = previewProfile().memoryPages;
    const bool samePath = virtualPath == m_memoryPath;
    if (!samePath && !m_memoryPath.isEmpty())
        memoryPages.remove(m_memoryPath);
    m_memoryPath = virtualPath;
    // A reload, whatever starts it, shows the newest bytes.
    memoryPages.put(virtualPath, page);

    // Still the page it was sent to, not one the user went on to from a link.
    const bool stillShown =
        QDir::cleanPath(previewscheme::toLocalFile(m_view->url())) == QDir::cleanPath(virtualPath);
    if (!samePath || !m_memoryPageLive || !stillShown) {
        loadMemoryPage(samePath);
        return;
    }
    if (page == m_memoryPageShown) {
        finishInPlace(platform::InPlaceOutcome::Updated);
        return;
    }
    // Decoded here as the page's gb2312 label makes the browser decode it.
    QStringDecoder before("GBK"), after("GBK");
    if (!before.isValid() || !after.isValid()) {
        loadMemoryPage(true);
        return;
    }
    const QString script =
        inPlaceUpdateScript(before.decode(m_memoryPageShown), after.decode(page));
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [this, request, page](const QVariant &answer) {
                                      if (request != m_inPlaceRequest)
                                          return;
                                      if (answer.toString() == QLatin1String("updated")) {
                                          m_memoryPageShown = page;
                                          finishInPlace(platform::InPlaceOutcome::Updated);
                                      } else {
                                          loadMemoryPage(true);
                                      }
                                  });
}

void WebEngineBrowser::loadMemoryPage(bool keepScroll)
{
    m_scrollToRestore =
        keepScroll && m_memoryPageLive ? m_view->page()->scrollPosition() : QPointF();
    m_memoryPageLive = false;
    m_memoryPageLoading = true;
    m_memoryPageShown = previewProfile().memoryPages.page(m_memoryPath);
    m_confinement->showPage(m_memoryPath, m_shownFile);
    m_shownFile = m_memoryPath;
    m_view->load(previewscheme::fromLocalFile(m_memoryPath));
}

void WebEngineBrowser::memoryPageLoaded(bool ok)
{
    m_memoryPageLoading = false;
    m_memoryPageLive = ok;
    if (!ok) {
        finishInPlace(platform::InPlaceOutcome::Failed);
        return;
    }
    if (m_scrollToRestore.isNull()) {
        finishInPlace(platform::InPlaceOutcome::Reloaded);
        return;
    }
    const quint64 request = m_inPlaceRequest;
    m_view->page()->runJavaScript(QStringLiteral("window.scrollTo(%1, %2)")
                                      .arg(m_scrollToRestore.x())
                                      .arg(m_scrollToRestore.y()),
                                  QWebEngineScript::ApplicationWorld,
                                  [this, request](const QVariant &) {
                                      if (request == m_inPlaceRequest)
                                          finishInPlace(platform::InPlaceOutcome::Reloaded);
                                  });
}

void WebEngineBrowser::finishInPlace(platform::InPlaceOutcome outcome)
{
    m_inPlaceLimit.stop();
    m_probing = false;
    if (!m_inPlaceDone)
        return;
    // Taken out first: the handler may hand in the next page at once.
    auto done = std::move(m_inPlaceDone);
    m_inPlaceDone = {};
    done(outcome);
}

void WebEngineBrowser::inPlaceOverTime()
{
    if (!m_inPlaceDone)
        return;
    if (m_memoryPageLoading && !m_probing) {
        // A load also waits for every picture and player of the web; a page that answers is
        // shown, whatever it still waits for. The question queues behind nothing of the page's
        // own, so a renderer that does not answer it in a few seconds is stuck.
        m_probing = true;
        const quint64 request = m_inPlaceRequest;
        m_view->page()->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                                      [this, request](const QVariant &) {
                                          if (request != m_inPlaceRequest || !m_probing)
                                              return;
                                          m_memoryPageLoading = false;
                                          m_memoryPageLive = true;
                                          finishInPlace(platform::InPlaceOutcome::Reloaded);
                                      });
        m_inPlaceLimit.start(platform::InPlaceTimeLimitMs / 3);
        return;
    }
    endStuckRenderer();
}

void WebEngineBrowser::endStuckRenderer()
{
    // Whatever the stuck page still answers is for a request that is over.
    ++m_inPlaceRequest;
    m_memoryPageLive = false;
    m_memoryPageLoading = false;
    // A dialog left open holds the page as much as a script that never yields does.
    m_dialogs->dismiss();
    // Its renderer would go on spinning or holding its memory until the window closes; the
    // next load starts a fresh one.
    const qint64 pid = m_view->page()->renderProcessPid();
    if (pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0)
        m_endingRenderer = true;
    finishInPlace(platform::InPlaceOutcome::TimedOut);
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
                // Nor an address of this machine or the private network: the desktop's
                // browser would reach it for the page.
                if (request.isUserInitiated() && m_newWindow &&
                    LocalFileConfinement::mayOpenOutside(request.requestedUrl()))
                    m_newWindow(request.requestedUrl());
            });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (std::exchange(m_endingRenderer, false) ||
                    status == QWebEnginePage::NormalTerminationStatus)
                    return;
                // Nothing more of the page answers: the next page is loaded afresh.
                m_memoryPageLive = false;
                m_memoryPageLoading = false;
                ++m_inPlaceRequest;
                finishInPlace(platform::InPlaceOutcome::Failed);
                if (!m_rendererEnded)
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
