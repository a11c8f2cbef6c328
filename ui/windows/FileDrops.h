#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Files dragged from a file manager onto a widget: the drag is taken and the dropped files go
// to `open`, instead of the widget's own handling (an editor would insert their names as
// text). One instance per widget, the window and the editor's text area alike.
class FileDrops : public QObject
{
public:
    FileDrops(QWidget *target, std::function<void(const QStringList &)> open);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    std::function<void(const QStringList &)> m_open;
};
