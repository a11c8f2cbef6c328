#pragma once

#include <QWebEnginePage>

class PageDialogs;

// The previewed page: its alert, confirm and prompt go to PageDialogs, drawn over the page,
// instead of Qt's modal message boxes, which a page raising dialogs without end keeps on the
// screen for good.
class PreviewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    PreviewPage(PageDialogs &dialogs, QWebEngineProfile *profile, QObject *parent);

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message,
                          const QString &defaultValue, QString *result) override;

private:
    PageDialogs &m_dialogs;
};
