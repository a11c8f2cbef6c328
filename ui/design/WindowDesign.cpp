#include "WindowDesign.h"

#include "ControlFactory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

const ControlDesign *WindowDesign::find(const QString &name) const
{
    for (const ControlDesign &c : controls)
        if (c.qName() == name)
            return &c;
    return nullptr;
}

NamedControls buildControls(QWidget *window, const WindowDesign &design)
{
    NamedControls widgets;
    std::vector<std::pair<int, QWidget *>> focusStops;

    // Last row first, so the first row is created last and lies on top.
    for (auto it = design.controls.rbegin(); it != design.controls.rend(); ++it) {
        const ControlDesign &c = *it;
        QWidget *w = createControl(c, window);
        w->setObjectName(c.qName());
        w->setGeometry(c.left, c.top, c.width, c.height);
        if (c.toolTip)
            w->setToolTip(c.qToolTip());
        const bool stop = c.visible && c.focusPlace > 0;
        if (!stop)
            w->setFocusPolicy(Qt::NoFocus);
        else if (w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        w->setVisible(c.visible);
        if (stop)
            focusStops.emplace_back(c.focusPlace, w);
        widgets.insert(c.qName(), w);
    }

    std::sort(focusStops.begin(), focusStops.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < focusStops.size(); ++i)
        QWidget::setTabOrder(focusStops[i - 1].second, focusStops[i].second);
    return widgets;
}

void applyWindowDesign(QWidget *window, const WindowDesign &design)
{
    window->setWindowTitle(QString::fromUtf8(design.caption));
    window->setFixedSize(design.clientSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        window->move(s.left() + (s.width() - design.outerSize.width()) / 2,
                     s.top() + (s.height() - design.outerSize.height()) / 2);
    }
}
