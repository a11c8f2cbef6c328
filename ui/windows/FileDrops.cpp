/*
 * Installs itself as an event filter on the target and becomes the target's QObject child. It
 * takes over drag and drop only when the data holds local files. Otherwise it returns false, so
 * the widget handles the event as usual.
 */
#include "FileDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The local files among dragged data (a file manager's drag), in the order given.
QStringList droppedLocalFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

FileDrops::FileDrops(QWidget *target, std::function<void(const QStringList &)> open)
    : QObject(target), m_open(std::move(open))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject *, QEvent *e)
{
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(e);
        // Both enter and every move are accepted, which keeps the drop allowed while the pointer
        // travels. A drag without local files, such as plain text, goes on to the widget.
        if (droppedLocalFiles(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(e);
        const QStringList files = droppedLocalFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        m_open(files);
        return true;
    }
    default:
        return false;
    }
}
