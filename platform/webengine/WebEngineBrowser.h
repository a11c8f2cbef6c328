#pragma once

#include "platform/BrowserModule.h"

#include <QFrame>
#include <QTimer>

class LocalFileConfinement;
class PageDialogs;
class QWebEngineView;

// Makes the preview's profile, which starts Chromium: before any view exists, since Chromium
// takes its switches only once.
void preparePreviewProfile();

// Qt WebEngine behind the browser interface: a view inside a one-pixel line border.
class WebEngineBrowser : public QFrame, public platform::BrowserView
{
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget *parent = nullptr);
    ~WebEngineBrowser() override;

    QWidget *widget() override { return this; }
    void navigateToLocalFile(const QString &path) override;
    void setLoadFinishedHandler(std::function<void(bool)> handler) override;
    void setNewWindowHandler(std::function<void(const QUrl &)> handler) override;
    void setRendererEndedHandler(std::function<void(platform::RendererEnd)> handler) override;
    QUrl url() const override;
    QString title() const override;
    void readPlainText(std::function<void(const QString &)> done) override;
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override;
    qint64 rendererProcessId() const override;
    void showPageInPlace(const QString &virtualPath, const QByteArray &page,
                         std::function<void(platform::InPlaceOutcome)> done) override;
    QPointF scrollPosition() const override;
    void setTakesFocusOnLoad(bool takes) override;

private:
    // The page that keeps a previewed fragment in its place: confined to its folder, its
    // dialogs drawn over it, new windows handed out, a dead renderer reported.
    void installPreviewPage();

    // The page in memory: loaded afresh, keeping the scroll position when asked.
    void loadMemoryPage(bool keepScroll);
    void memoryPageLoaded(bool ok);
    void finishInPlace(platform::InPlaceOutcome outcome);
    // The time limit of a page handed in has passed.
    void inPlaceOverTime();
    // Ends the renderer of a page that does not answer; the next page gets a fresh one.
    void endStuckRenderer();

    QWebEngineView *m_view = nullptr;
    PageDialogs *m_dialogs = nullptr;
    LocalFileConfinement *m_confinement = nullptr; // the profile's, shared by every browser
    QString m_shownFile;                           // the last file sent to
    std::function<void(bool)> m_loadFinished;
    std::function<void(const QUrl &)> m_newWindow;
    std::function<void(platform::RendererEnd)> m_rendererEnded;

    // showPageInPlace: the page's path, the bytes the document now shows, and the request
    // under way, whose answers count only while it is the latest.
    QString m_memoryPath;
    QByteArray m_memoryPageShown;
    bool m_memoryPageLive = false; // the document is the memory page, loaded and alive
    bool m_memoryPageLoading = false;
    QPointF m_scrollToRestore;
    quint64 m_inPlaceRequest = 0;
    std::function<void(platform::InPlaceOutcome)> m_inPlaceDone;
    QTimer m_inPlaceLimit;
    bool m_probing = false;        // a late load is asked whether its page still answers
    bool m_endingRenderer = false; // the renderer's end is this browser's doing, not news
};
