#include "PreviewScheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace previewscheme {

void registerScheme()
{
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(Name);
        // A path, no host: relative addresses resolve as in a folder. No access: every
        // document of the scheme is an origin of its own, unlike file://, where Chromium lets
        // local pages read each other and what they load. CORS: fonts, which are always
        // fetched in CORS mode, load from beside the page too.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    Q_UNUSED(registered);
}

bool isPreviewUrl(const QUrl &url)
{
    return url.scheme().compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

QUrl fromLocalFile(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(path);
    url.setScheme(QLatin1String(Name));
    return url;
}

QString toLocalFile(const QUrl &url)
{
    if (!isPreviewUrl(url) || !url.host().isEmpty())
        return QString();
    QUrl file = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    file.setScheme(QStringLiteral("file"));
    return file.toLocalFile();
}

} // namespace previewscheme

QString MemoryPages::key(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = previewscheme::toLocalFile(job->requestUrl());
    if (path.isEmpty() || !m_mayServe(path, job->initiator())) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (m_memoryPages.contains(path)) {
        auto *buffer = new QBuffer;
        buffer->setData(m_memoryPages.page(path));
        buffer->open(QIODevice::ReadOnly);
        connect(job, &QObject::destroyed, buffer, &QObject::deleteLater);
        job->reply("text/html", buffer);
        return;
    }
    // A FIFO or a device would block the read or never end; only regular files are served.
    const QFileInfo info(path);
    if (!info.isFile()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *file = new QFile(info.canonicalFilePath());
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The job reads the file on another thread until it is gone.
    connect(job, &QObject::destroyed, file, &QObject::deleteLater);
    static const QMimeDatabase mimeTypes;
    job->reply(mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name().toLatin1(),
               file);
}
