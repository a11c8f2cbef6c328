#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

// The program's own tool windows around their main window (查找, 我的片段, 跟随预览, 检查结果,
// 恢复草稿, and every later one): where they go, which one Esc closes, and where the focus goes
// when one closes. A window joins with add(); nothing else about it changes.
class ToolWindows : public QObject
{
    Q_OBJECT

public:
    // The main window's set, made at its first use; it goes with the main window.
    static ToolWindows &of(QWidget &mainWindow);

    // Takes `window` in. Each time it shows it goes to its kept place (kept under `name` when
    // it hides) if that place is wholly on a screen and leaves the main window free, else
    // beside the main window (placeBeside). When it hides while the member works in it, the
    // focus goes back to the window that had it when the window showed, to the widget that had
    // it there unless the tool window chose another one.
    void add(QWidget &window, const QString &name);

    // For a dialog that is no tool window: when it closes while active, the window that was
    // active when it showed is active again (the widget that had the focus there has it back).
    static void returnFocusOnClose(QWidget &dialog);

    // The open tool windows, the one used (shown or activated) last at the end.
    QList<QWidget *> openWindows() const;
    // Closes the open tool window used last; false when none is open.
    bool closeLastUsed();

    struct Place
    {
        QRect window;        // the tool window's frame
        QPoint mainWindowAt; // where the main window's frame goes (it may move aside)
    };
    // Where a tool window of frame size `frameSize` (which may narrow to `minimumSize`) goes
    // beside a main window whose frame is `mainFrame`, on a screen whose free area is
    // `screen`: right of it, else left, below or above it, preferring a place where none of
    // `occupied` is. Where there is no room beside it, the main window moves left as little
    // as makes room on its right, else up as little as makes room under it, else the tool
    // window narrows down to its minimum beside it; past that it covers the main window's
    // right edge (the main window stays). Both stay wholly on the screen.
    static Place placeBeside(const QRect &mainFrame, const QSize &frameSize,
                             const QSize &minimumSize, const QRect &screen,
                             const QList<QRect> &occupied = {});

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit ToolWindows(QWidget &mainWindow);
    struct Entry
    {
        QPointer<QWidget> window;
        QString name;
        QPointer<QWidget> returnFocusTo;
        bool activeWhenHidden = false; // it was the active window as it began to hide
    };
    Entry *entryOf(QObject *window);
    void shown(Entry &entry);
    void hidden(Entry &entry);
    void place(QWidget &window, const QString &name);
    void markUsed(QWidget *window);

    QWidget &m_main;
    std::vector<Entry> m_windows;
    QList<QPointer<QWidget>> m_used; // the open ones, the one used last at the end
    // Where the main window was before it moved aside for a tool window, and where it went.
    std::optional<QPoint> m_mainHome;
    QPoint m_mainMovedTo;
};
