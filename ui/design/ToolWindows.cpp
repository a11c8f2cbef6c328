#include "ToolWindows.h"

#include "platform/Settings.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

bool whollyOnAScreen(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&frame](const QScreen *s) {
        return s->availableGeometry().contains(frame);
    });
}

// Gives the activation back to the window that had it when a dialog showed.
class FocusReturn : public QObject
{
public:
    explicit FocusReturn(QWidget &dialog) : QObject(&dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        auto *dialog = static_cast<QWidget *>(watched);
        switch (e->type()) {
        case QEvent::Show:
            if (!e->spontaneous() && QApplication::activeWindow() != dialog)
                m_opener = QApplication::activeWindow();
            break;
        case QEvent::WindowDeactivate:
            // Hiding deactivates the window before the hide event comes.
            m_activeWhenHidden = dialog->testAttribute(Qt::WA_WState_Hidden);
            break;
        case QEvent::Hide:
            // At once, before whatever the dialog's caller activates next.
            if (!e->spontaneous() && m_activeWhenHidden && m_opener && m_opener->isVisible())
                m_opener->activateWindow();
            m_activeWhenHidden = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_opener;
    bool m_activeWhenHidden = false;
};

} // namespace

void ToolWindows::returnFocusOnClose(QWidget &dialog)
{
    new FocusReturn(dialog);
}

ToolWindows::ToolWindows(QWidget &mainWindow) : QObject(&mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("ohe_toolWindows"));
}

ToolWindows &ToolWindows::of(QWidget &mainWindow)
{
    auto *set = mainWindow.findChild<ToolWindows *>(QStringLiteral("ohe_toolWindows"),
                                                    Qt::FindDirectChildrenOnly);
    return set ? *set : *new ToolWindows(mainWindow);
}

void ToolWindows::add(QWidget &window, const QString &name)
{
    if (entryOf(&window))
        return;
    m_windows.push_back({&window, name, nullptr});
    window.installEventFilter(this);
    if (window.isVisible())
        markUsed(&window);
}

ToolWindows::Entry *ToolWindows::entryOf(QObject *window)
{
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [](const Entry &e) { return e.window.isNull(); }),
                    m_windows.end());
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [window](const Entry &e) { return e.window == window; });
    return found == m_windows.end() ? nullptr : &*found;
}

QList<QWidget *> ToolWindows::openWindows() const
{
    QList<QWidget *> open;
    for (const QPointer<QWidget> &w : m_used)
        if (w && w->isVisible())
            open << w;
    return open;
}

bool ToolWindows::closeLastUsed()
{
    const QList<QWidget *> open = openWindows();
    if (open.isEmpty())
        return false;
    open.last()->close();
    return true;
}

void ToolWindows::markUsed(QWidget *window)
{
    m_used.removeAll(nullptr);
    m_used.removeAll(window);
    m_used.append(window);
}

bool ToolWindows::eventFilter(QObject *watched, QEvent *e)
{
    // A window minimised and brought back is neither placed again nor closed.
    const QEvent::Type type = e->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && !e->spontaneous()) {
        if (Entry *entry = entryOf(watched))
            type == QEvent::Show ? shown(*entry) : hidden(*entry);
    } else if (type == QEvent::WindowActivate) {
        if (entryOf(watched))
            markUsed(static_cast<QWidget *>(watched));
    } else if (type == QEvent::WindowDeactivate) {
        // Hiding deactivates the window before the hide event comes.
        if (Entry *entry = entryOf(watched))
            entry->activeWhenHidden = entry->window->testAttribute(Qt::WA_WState_Hidden);
    }
    return QObject::eventFilter(watched, e);
}

void ToolWindows::shown(Entry &entry)
{
    QWidget &window = *entry.window;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == &window || window.isAncestorOf(focus))
        focus = m_main.focusWidget() ? m_main.focusWidget() : &m_main;
    entry.returnFocusTo = focus;
    place(window, entry.name);
    markUsed(&window);
}

void ToolWindows::hidden(Entry &entry)
{
    QWidget &window = *entry.window;
    platform::settings::toolWindowPlace(entry.name)
        .set(QRect(window.frameGeometry().topLeft(), window.size()));
    m_used.removeAll(&window);

    // The main window comes back once no tool window needs the room, unless the member moved it.
    if (m_mainHome && openWindows().isEmpty()) {
        if (m_main.frameGeometry().topLeft() == m_mainMovedTo)
            m_main.move(*m_mainHome);
        m_mainHome.reset();
    }

    const bool workedIn = entry.activeWhenHidden || QApplication::activeWindow() == &window;
    entry.activeWhenHidden = false;
    if (!workedIn || !entry.returnFocusTo)
        return;
    // Once the hiding is through. The window takes the focus back where it had it, unless the
    // tool window put it somewhere there itself (查找 puts it in the editor).
    QTimer::singleShot(0, this, [to = entry.returnFocusTo] {
        if (!to || !to->isVisible())
            return;
        QWidget *window = to->window();
        window->activateWindow();
        if (!window->focusWidget())
            to->setFocus(Qt::OtherFocusReason);
    });
}

void ToolWindows::place(QWidget &window, const QString &name)
{
    const QScreen *screen = m_main.screen();
    if (!screen || !m_main.isVisible())
        return;
    // A window not shown yet has no frame: it gets the main window's.
    const QRect mainFrame = m_main.frameGeometry();
    const QSize frameExtra = mainFrame.size() - m_main.size();
    const QSize frameSize = window.size() + frameExtra;
    const QSize minimumSize =
        window.minimumSizeHint().expandedTo(window.minimumSize()) + frameExtra;
    QList<QRect> occupied;
    for (QWidget *other : openWindows())
        if (other != &window)
            occupied << other->frameGeometry();
    const Place beside =
        placeBeside(mainFrame, frameSize, minimumSize, screen->availableGeometry(), occupied);

    const std::optional<QRect> kept = platform::settings::toolWindowPlace(name).stored();
    if (kept && kept->isValid()) {
        const QRect keptFrame(kept->topLeft(), kept->size() + frameExtra);
        // Where no place beside it leaves the main window free, the member's own place wins.
        const bool besideCovers =
            beside.window.intersects(QRect(beside.mainWindowAt, mainFrame.size()));
        if (whollyOnAScreen(keptFrame) && (!keptFrame.intersects(mainFrame) || besideCovers)) {
            window.resize(kept->size());
            window.move(kept->topLeft());
            return;
        }
    }
    if (beside.mainWindowAt != mainFrame.topLeft()) {
        if (!m_mainHome)
            m_mainHome = mainFrame.topLeft();
        m_main.move(beside.mainWindowAt);
        m_mainMovedTo = beside.mainWindowAt;
    }
    window.resize(beside.window.size() - frameExtra);
    window.move(beside.window.topLeft());
}

ToolWindows::Place ToolWindows::placeBeside(const QRect &mainFrame, const QSize &frameSize,
                                            const QSize &minimumSize, const QRect &screen,
                                            const QList<QRect> &occupied)
{
    int width = std::min(frameSize.width(), screen.width());
    const int height = std::min(frameSize.height(), screen.height());
    const int y = std::clamp(mainFrame.top(), screen.top(), screen.bottom() + 1 - height);
    const int x = std::clamp(mainFrame.left(), screen.left(), screen.right() + 1 - width);
    const QPoint main = mainFrame.topLeft();

    // Beside it: right, left, below, above.
    QList<Place> sides;
    if (screen.right() - mainFrame.right() >= width)
        sides << Place{QRect(mainFrame.right() + 1, y, width, height), main};
    if (mainFrame.left() - screen.left() >= width)
        sides << Place{QRect(mainFrame.left() - width, y, width, height), main};
    if (screen.bottom() - mainFrame.bottom() >= height)
        sides << Place{QRect(x, mainFrame.bottom() + 1, width, height), main};
    if (mainFrame.top() - screen.top() >= height)
        sides << Place{QRect(x, mainFrame.top() - height, width, height), main};
    for (const Place &p : sides) {
        const bool free = std::none_of(occupied.begin(), occupied.end(),
                                       [&p](const QRect &r) { return r.intersects(p.window); });
        if (free)
            return p;
    }
    if (!sides.isEmpty())
        return sides.first();

    // No room beside it: the main window moves left, as little as makes room on its right,
    // else up, as little as makes room under it; else the tool window narrows as far as it
    // can to make room on the right.
    const int mainWidth = mainFrame.width();
    const int mainHeight = mainFrame.height();
    const int room = screen.width() - mainWidth;
    if (room < width && mainHeight + height <= screen.height()) {
        const int top = std::min(mainFrame.top(), screen.bottom() + 1 - height - mainHeight);
        return Place{QRect(x, top + mainHeight, width, height), QPoint(main.x(), top)};
    }
    if (room < width && room >= minimumSize.width())
        width = room;
    if (room < width) {
        // A screen too small for both: over the main window's right edge, as it always was.
        const int over =
            std::clamp(mainFrame.right() + 1 - width, screen.left(), screen.right() + 1 - width);
        return Place{QRect(over, y, width, height), main};
    }
    const int left = std::min(mainFrame.left(), screen.right() + 1 - width - mainWidth);
    return Place{QRect(left + mainWidth, y, width, height), QPoint(left, main.y())};
}
