#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Keeps a previewed page away from the user's files. The page comes from a local file and
// Chromium then lets it read any local file; this lets a file:// request through only for the
// page's own folder: the main frame there, and pictures, sound, video, style sheets and fonts
// (also framed or embedded, as the music snippet does). Everything else local is blocked:
// XHR and fetch, frames and objects of other files, folder listings, scripts, and any file
// outside the folder, a link's target included. Web addresses pass untouched.
//
// An interceptor rather than a scheme of our own: a custom scheme must be registered before
// the application object exists, but this module is loaded only at the first preview.
class LocalFileConfinement : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // The page file about to be shown; its folder is the one folder its requests may reach.
    void setPage(const QString &path);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // The rule itself, for one request to `url`.
    bool allows(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type) const;

private:
    QString m_folder; // canonical, without a trailing separator
};
