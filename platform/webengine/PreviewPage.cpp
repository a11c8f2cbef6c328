/*
 * Hands each JavaScript alert, confirm and prompt of the page to the shared PageDialogs. ask's
 * result becomes the confirm's or prompt's answer, and the prompt's text reaches `result` only
 * when accepted.
 */
#include "PreviewPage.h"

#include "PageDialogs.h"

PreviewPage::PreviewPage(PageDialogs &dialogs, QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), m_dialogs(dialogs)
{
}

void PreviewPage::javaScriptAlert(const QUrl &, const QString &message)
{
    m_dialogs.ask(PageDialogs::Kind::Alert, message, QString(), nullptr);
}

bool PreviewPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    return m_dialogs.ask(PageDialogs::Kind::Confirm, message, QString(), nullptr);
}

bool PreviewPage::javaScriptPrompt(const QUrl &, const QString &message,
                                   const QString &defaultValue, QString *result)
{
    return m_dialogs.ask(PageDialogs::Kind::Prompt, message, defaultValue, result);
}
