#pragma once

#include "platform/BrowserModule.h"

#include <QFrame>

class LocalFileConfinement;
class PageDialogs;
class QWebEngineView;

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

private:
    // The page that keeps a previewed fragment in its place: confined to its folder, its
    // dialogs drawn over it, new windows handed out, a dead renderer reported.
    void installPreviewPage();

    QWebEngineView *m_view = nullptr;
    PageDialogs *m_dialogs = nullptr;
    LocalFileConfinement *m_confinement = nullptr; // the profile's, shared by every browser
    QString m_shownFile;                           // the last file sent to
    std::function<void(bool)> m_loadFinished;
    std::function<void(const QUrl &)> m_newWindow;
    std::function<void(platform::RendererEnd)> m_rendererEnded;
};
