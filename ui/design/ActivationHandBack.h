#pragma once

#include <QDeadlineTimer>
#include <QPointer>

class QEvent;
class QWidget;

// For a tool window that follows the editor: some window systems activate every window they
// show, whatever it asks for (Qt's offscreen platform always does; so do window managers that
// ignore the request), and Qt WebEngine shows a view of its own when a page gets a new renderer.
// An activation that showing or refreshing brought is handed back at once, so the caret stays
// where the typing goes on; one the user brings, by a click in the window, is the user's.
class ActivationHandBack
{
public:
    explicit ActivationHandBack(QWidget &window) : m_window(window) {}

    // Before the window shows or refreshes: the window active now gets an activation of the
    // next second back.
    void arm();
    // From the window's changeEvent().
    void changed(const QEvent &e);

private:
    QWidget &m_window;
    QPointer<QWidget> m_to;
    QDeadlineTimer m_until;
};
