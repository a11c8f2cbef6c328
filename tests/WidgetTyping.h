#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace widgettest {

// A window's control by its design name; a missing one ends the test run at once.
template <typename T> T &child(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QString::fromUtf8(name));
    if (!w)
        qFatal("no control %s", name);
    return *w;
}

// Types the text into the widget a key at a time, as an input method hands over what has no
// key of its own (Chinese, an emoji): one character per key event.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const uint c : text.toUcs4()) {
        if (c < 0x80) {
            QTest::keyClick(widget, char(c));
            continue;
        }
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, one, Qt::NoModifier);
    }
}

} // namespace widgettest
