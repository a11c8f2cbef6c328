#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// What happened to the modal windows a test opened.
struct ModalRun
{
    bool opened = false;   // a modal window of the expected kind came up and was acted on
                           // (as many times as asked)
    bool leftOpen = false; // it was still open after the action and had to be closed
};

namespace modalrun {

// Notes that a window has been hidden, so that showing it again counts as a new opening.
class HideWatcher : public QObject
{
public:
    bool hidden = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            hidden = true;
        return false;
    }
};

} // namespace modalrun

// Runs `open`, which opens a modal window and returns once it has closed (a click on the
// opener, a dialog's own open(), or a wait while a posted opening runs), and acts on the
// window once it is up and active. With `openings` above one it acts on that many successive
// openings, as when a dialog comes back after a warning; a window shown again after it has
// closed counts anew. `act` may itself open a further modal window with runWhileModal, and
// `open` may be one, for a window of another kind that comes up in between.
// So that a test never hangs, a window still open `grace` ms after the action is closed, and
// so is a modal window of another kind still up `limit` ms after the start or the last
// action; the result tells which.
template <typename Window>
ModalRun runWhileModal(const std::function<void()> &open, const std::function<void(Window &)> &act,
                       int grace = 300, int limit = 5000, int openings = 1)
{
    ModalRun run;
    int acted = 0;
    QPointer<Window> window; // the window acted on last
    modalrun::HideWatcher watcher;
    QElapsedTimer waited;
    QTimer poll, safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        // Hidden since the action means it closed, even if it is back for another opening.
        if (window && window->isVisible() && !watcher.hidden) {
            run.leftOpen = true;
            window->close();
        }
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *w = qobject_cast<Window *>(modal);
        if (w && w == window && !watcher.hidden)
            w = nullptr; // still the opening already acted on
        if (!w) {
            // Not what was expected: end its loop, the test then fails. With nothing modal
            // the opener is still busy (a first preview starts the browser), so keep looking.
            if (modal && waited.elapsed() > limit)
                modal->close();
            return;
        }
        if (!w->isActiveWindow() && waited.elapsed() < limit)
            return;
        poll.stop();
        if (window)
            window->removeEventFilter(&watcher);
        window = w;
        watcher.hidden = false;
        w->installEventFilter(&watcher);
        run.opened = ++acted == openings;
        act(*w);
        safety.start(grace);
        waited.restart();
        if (acted < openings)
            poll.start(5);
    });
    waited.start();
    poll.start(5);
    open();
    poll.stop();
    safety.stop();
    if (window)
        window->removeEventFilter(&watcher);
    return run;
}
