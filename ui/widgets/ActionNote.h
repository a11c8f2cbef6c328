#pragma once

#include <QLabel>
#include <QTimer>

// A short word after an action ("已保存：帖子.htm"), shown just below the control that did it
// and gone by itself after a few seconds. It takes no focus and no clicks, so typing goes on
// where it was; a screen reader reads it as text and hears it announced. One note per window:
// a new word replaces the one still showing.
class ActionNote : public QLabel
{
    Q_OBJECT

public:
    static constexpr int ShownMilliseconds = 3000;

    // Shows `text` below `near` (above it where the screen ends), for `milliseconds`.
    static ActionNote *show(QWidget *near, const QString &text,
                            int milliseconds = ShownMilliseconds);

    // The note of `near`'s window, or null when none was shown there yet.
    static ActionNote *of(const QWidget *near);

private:
    explicit ActionNote(QWidget *window);
    void place(const QWidget *near);

    QTimer m_timer;
};
