#pragma once

#include "platform/BrowserModule.h"

#include <QFrame>

class QWebEngineView;

// Qt WebEngine behind the browser interface: a view inside a one-pixel line border.
class WebEngineBrowser : public QFrame, public platform::BrowserView
{
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    void navigateToLocalFile(const QString &path) override;
    void setLoadFinishedHandler(std::function<void(bool)> handler) override;
    QUrl url() const override;
    QString title() const override;
    void readPlainText(std::function<void(const QString &)> done) override;
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override;

private:
    QWebEngineView *m_view = nullptr;
    std::function<void(bool)> m_loadFinished;
};
