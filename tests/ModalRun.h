#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// What happened to a modal window a test opened.
struct ModalRun
{
    bool opened = false;   // a modal window of the expected kind came up and was acted on
    bool leftOpen = false; // it was still open after the action and had to be closed
};

// Runs `open`, which opens a modal window and returns once it has closed (a click on the
// opener), and acts on the window once it is up and active. So that a test never hangs,
// a window still open `grace` ms after the action, or a modal window of another kind, is
// closed, and so is anything still waiting after `limit` ms; the result tells which.
template <typename Window>
ModalRun runWhileModal(const std::function<void()> &open, const std::function<void(Window &)> &act,
                       int grace = 300, int limit = 5000)
{
    ModalRun run;
    QPointer<Window> window;
    QElapsedTimer waited;
    QTimer poll, safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (window && window->isVisible()) {
            run.leftOpen = true;
            window->close();
        }
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *w = qobject_cast<Window *>(modal);
        if (!w) {
            if (modal && waited.elapsed() > limit)
                modal->close(); // not what was expected: end its loop, the test then fails
            if (waited.elapsed() > limit)
                poll.stop();
            return;
        }
        if (!w->isActiveWindow() && waited.elapsed() < limit)
            return;
        poll.stop();
        run.opened = true;
        window = w;
        act(*w);
        safety.start(grace);
    });
    waited.start();
    poll.start(5);
    open();
    poll.stop();
    safety.stop();
    return run;
}
