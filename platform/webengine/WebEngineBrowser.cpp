#include "WebEngineBrowser.h"

#include <QVBoxLayout>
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
    m_view->load(QUrl::fromLocalFile(path));
}

void WebEngineBrowser::setLoadFinishedHandler(std::function<void(bool)> handler)
{
    m_loadFinished = std::move(handler);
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
