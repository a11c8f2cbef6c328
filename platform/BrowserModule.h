#pragma once

#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace platform {

// How the process that rendered a page ended.
enum class RendererEnd
{
    Crashed,
    Killed, // ended from outside: the system ran out of memory, someone killed it
    ExitedAbnormally,
    FailedToStart, // the browser's helper processes are gone; no page can start any more
};

// What became of a page handed to showPageInPlace.
enum class InPlaceOutcome
{
    Updated,  // the shown document was changed in place: players and scroll untouched
    Reloaded, // the page was loaded afresh (first page, head or scripts changed, new folder)
    Failed,   // the page could not be shown (its load failed, the renderer is gone)
    TimedOut, // the page did not answer in time (a script that never yields, a dialog left
              // open): its renderer was ended, and the next page starts a fresh one
};

// How long showPageInPlace waits for the page before it gives up with TimedOut. A load that
// only waits for the web past it counts as shown, if the page still answers.
inline constexpr int InPlaceTimeLimitMs = 10000;

// An embedded web browser made by the browser module. Nothing here is a QObject, so the
// program and the module share no meta-object code and the interface stays a plain vtable.
//
// The browser belongs to its widget: it is destroyed with widget(), by the widget's parent.
class BrowserView
{
public:
    virtual QWidget *widget() = 0;

    // Starts loading a file of the local file system; returns at once. The page and what it
    // frames may load pictures, media, style sheets and fonts from the web and from that
    // file's folder, and run scripts, but read no other local file.
    virtual void navigateToLocalFile(const QString &path) = 0;
    virtual void setLoadFinishedHandler(std::function<void(bool ok)> handler) = 0;
    // The user asked for an address in a new window (a link with target="_blank", say); the
    // browser itself opens no window. Requests that no user action started are dropped.
    virtual void setNewWindowHandler(std::function<void(const QUrl &address)> handler) = 0;
    // The page's renderer process has ended; the view shows nothing more of the page.
    virtual void setRendererEndedHandler(std::function<void(RendererEnd how)> handler) = 0;

    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // The rendered page read back, for checks; the answers arrive later on the UI thread.
    virtual void readPlainText(std::function<void(const QString &)> done) = 0;
    virtual void runJavaScript(const QString &script,
                               std::function<void(const QVariant &)> done) = 0;
    // The process id of the page's renderer, 0 while it has none; for checks.
    virtual qint64 rendererProcessId() const = 0;

    // Shows `page` (the bytes of a whole page) as if it were the file `virtualPath`, which
    // need not exist: the bytes are served from memory, nothing is written, and the page is
    // confined to that path's folder as a page shown by navigateToLocalFile is. When the
    // browser already shows a page at that path, its body is updated in place where the
    // markup changed, so untouched players keep playing and the scroll stays; it reloads
    // (keeping the scroll) when the head or a script changed. `done` reports which, later on
    // the UI thread, and is called once, within about InPlaceTimeLimitMs.
    virtual void showPageInPlace(const QString &virtualPath, const QByteArray &page,
                                 std::function<void(InPlaceOutcome)> done) = 0;
    // The page's scroll position in CSS pixels, as last reported by the renderer.
    virtual QPointF scrollPosition() const = 0;
    // Off: loading or updating a page never moves the keyboard focus into the browser (a
    // click of the user's still does).
    virtual void setTakesFocusOnLoad(bool takes) = 0;

    // Asks the browser's media elements which of these media types they can play: each type
    // maps to canPlayType()'s answer ("probably", "maybe" or "" for no). The answers arrive
    // later on the UI thread; an empty map when the page could not answer.
    void canPlayTypes(const QStringList &types, std::function<void(const QVariantMap &)> done);

protected:
    ~BrowserView() = default;
};

// The root object of the browser module implements this.
class BrowserFactory
{
public:
    virtual ~BrowserFactory() = default;
    virtual BrowserView *createBrowser(QWidget *parent) = 0;
};

// Loads the browser module on first use and keeps it loaded; later calls give the same
// factory. Looks beside the program first, then where an installed copy keeps it. On
// failure returns nullptr and says why in `why`.
BrowserFactory *loadBrowserModule(QString *why);

// Where loadBrowserModule looks, in order (file names without the platform's prefix and
// suffix): beside the program, then where an install keeps it. `programFolder` empty: the
// running program's folder.
QStringList browserModuleCandidates(const QString &programFolder = QString());

// Makes loadBrowserModule use this one module file from now on (tests point it at the
// module they built, or at a missing or broken one). An empty path restores the search.
void setBrowserModuleFile(const QString &file);

} // namespace platform

// The interface's version: a module built against another one is refused, not called.
#define OstrelHtmlBrowserFactory_iid "org.ostrel.OstrelHtml.BrowserFactory/3.0"
Q_DECLARE_INTERFACE(platform::BrowserFactory, OstrelHtmlBrowserFactory_iid)
