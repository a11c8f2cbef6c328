#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

// A window's controls by their design names (代码编辑框1, 按钮1, ...). Windows look their
// controls up here; a lookup the window depends on fails loudly instead of skipping.
class NamedControls
{
public:
    void insert(const QString &designName, QWidget *control)
    {
        m_controls.insert(designName, control);
    }

    // The control, or nullptr when the design has none of that name.
    QWidget *find(const QString &designName) const { return m_controls.value(designName); }

    // The control as the kind the caller relies on; a missing or different control is a
    // fault in the design table, so it stops the program with its name.
    template <typename Widget> Widget &get(const char *designName) const
    {
        auto *w = qobject_cast<Widget *>(find(QString::fromUtf8(designName)));
        if (!w)
            qFatal("no control %s of kind %s", designName, Widget::staticMetaObject.className());
        return *w;
    }

private:
    QHash<QString, QWidget *> m_controls;
};
