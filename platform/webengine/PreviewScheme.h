#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// The address scheme previewed pages are shown under instead of file://. Its documents have
// an opaque origin of their own, so a page may show the pictures, sounds, style sheets and
// fonts beside it but never read them back (a canvas is tainted, a style sheet's rules and a
// framed file are another origin's), and it cannot start shared or service workers, which
// would escape the request filter of its page.
//
// An address of the scheme is the local file's absolute path: "ostrel-preview:/home/u/temp.htm".
// Relative addresses in the page resolve beside it, as they would under file://.
namespace previewscheme {

inline constexpr char Name[] = "ostrel-preview";

// Registers the scheme with Qt WebEngine; must run before the first profile or page exists,
// and runs once however often it is called.
void registerScheme();

bool isPreviewUrl(const QUrl &url);
QUrl fromLocalFile(const QString &path);
// The local file an address of the scheme names; empty for any other address.
QString toLocalFile(const QUrl &url);

} // namespace previewscheme

// Serves the scheme's addresses from the local files they name. What may be served is the
// request filter's decision (LocalFileConfinement, which sees each request's kind and runs
// first); this only refuses what no filter should have let through: anything but a regular
// file, and any method but GET.
class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
