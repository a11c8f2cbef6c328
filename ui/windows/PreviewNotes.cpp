/*
 * Shared helpers for the preview windows: a scheme check in front of the desktop opener, and the
 * wording of the note shown when a page's renderer has ended.
 */
#include "PreviewNotes.h"

#include "platform/ShellOpener.h"

#include <QUrl>

void openWebAddressInUserBrowser(platform::ShellOpener &opener, const QUrl &address)
{
    // Lowercased first, so "HTTP" and "Https" pass as well; any other scheme, an empty one
    // included, is dropped without a word.
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        opener.open(address);
}

QString rendererEndedNote(platform::RendererEnd how, const QString &whatNext)
{
    using platform::RendererEnd;
    // Chromium starts its helpers once per process.
    if (how == RendererEnd::FailedToStart)
        return QStringLiteral("浏览器的辅助进程已退出，本次运行中无法再显示预览。"
                              "请保存代码，然后重新启动本程序。");
    // Crashed and Killed get their own wording, and every other ending gets the generic one;
    // `whatNext` is appended unchanged after the sentence.
    const QString what = how == RendererEnd::Crashed ? QStringLiteral("崩溃了")
                         : how == RendererEnd::Killed ? QStringLiteral("被结束了（可能是内存不足）")
                                                      : QStringLiteral("意外退出了");
    return QStringLiteral("预览页面的渲染进程%1，页面无法再显示。%2").arg(what, whatNext);
}
