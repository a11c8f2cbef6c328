#pragma once

#include "LocalFileServer.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

class MemoryPages;

// Keeps previewed pages away from the user's files and machine. It filters every request of
// the preview's profile, whatever made it: the page, its frames, and workers of every kind,
// which a filter of the page alone does not see.
//
// - file:// is never read. A page of a previewed folder opened as file:// (a link followed,
//   a file dropped on the view) is shown under the preview scheme instead.
// - The preview scheme serves only the folders of the pages the browsers were sent to, and
//   from there only to a page of the same folder: the page itself or a page beside it in the
//   main frame, and pictures, sound, video, style sheets and fonts (also framed or embedded,
//   as the music snippet does). Scripts, XHR and fetch, workers, other files, folder listings
//   and anything reached through a link that leads outside are refused.
// - What the page shows of its folder, it loads from the local file server, another origin
//   than the page's: it cannot read back a picture's pixels or a style sheet's rules.
// - Shared and service workers, WebSockets and WebRTC are refused outright: a forum post
//   never needs them, and the addresses behind their names cannot be judged here.
// - The user's own machine and network (loopback, private, link-local and unspecified
//   addresses, "localhost") are out of reach, but for the local file server's own addresses;
//   the rest of the web passes untouched.
class LocalFileConfinement : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    // A page of `memoryPages` counts as a page in its folder though no file holds it.
    LocalFileConfinement(const MemoryPages &memoryPages, QObject *parent);

    // A browser is about to show the page file at `path`: its folder may be served while any
    // browser shows a page there. `previous` is the page the same browser showed before, if
    // any, whose folder it no longer needs.
    void showPage(const QString &path, const QString &previous = QString());
    void forgetPage(const QString &path);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    enum class Verdict
    {
        Allow,
        Block,
        ShowUnderPreviewScheme, // a main-frame file:// page in a previewed folder
        LoadFromFileServer,     // a file the page shows, from another origin than the page's
    };
    // The rule itself, for one request to `url` from a page whose top-level address is
    // `firstParty`.
    Verdict judge(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type,
                  const QUrl &firstParty) const;

    // The folder-and-kind rule of the preview scheme, which its handler applies to every
    // request, whoever made it and whether the filter saw it or not: a page kept in memory
    // while its folder is previewed, or a page or a file for showing inside a previewed
    // folder (links resolved); never for a request that a web origin (`initiator`) started.
    bool mayServeUnderScheme(const QString &path, const QUrl &initiator) const;

    // Whether a link the user opens in a new window may go to the desktop's browser: an
    // address of the web, not of this machine or the private network.
    static bool mayOpenOutside(const QUrl &url);

    // What the profile is made with, so that the rule holds where no request reaches the
    // filter: Chromium's switches (read once, when the first profile starts Chromium) and a
    // script run first in every frame of every page.
    QStringList chromiumSwitches() const;
    static QString everyFrameScript();

    const LocalFileServer &fileServer() const { return m_fileServer; }

    // Whether `host` (as a URL carries it) names this machine or a private network.
    static bool isPrivateHost(const QString &host);

private:
    // A file the page whose top-level address is `firstParty` may show: from its own folder,
    // of a kind for showing.
    bool isShownFileOfPage(const QString &path, const QUrl &firstParty) const;
    // The same, asked for as `type`, a kind of request that shows a file.
    bool mayShow(const QString &path, QWebEngineUrlRequestInfo::ResourceType type,
                 const QUrl &firstParty) const;
    static bool isInside(const QString &file, const QString &folder);
    bool isInPreviewedFolder(const QString &file) const;
    static QString folderOf(const QString &pagePath);

    const MemoryPages &m_memoryPages;
    QHash<QString, int> m_folders; // canonical folder -> pages shown from it
    LocalFileServer m_fileServer;
};
