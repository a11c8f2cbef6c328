#pragma once

#include "WindowDesign.h"

#include <QDialog>
#include <QHash>
#include <QPoint>

namespace platform {
class BrowserFactory;
class BrowserView;
class MessageBoxes;
} // namespace platform

const WindowDesign &previewWindowDesign();

// Shows temp.htm in an embedded browser. The file is the browser's only source, so relative
// addresses in the user's code resolve against the folder the page sits in.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewWindow(platform::BrowserFactory &browsers, QWidget *parent = nullptr);

    QWidget *control(const QString &designName) const { return m_controls.value(designName); }
    platform::BrowserView &browser() const { return *m_browser; }

private:
    void closeWithButton();

    QHash<QString, QWidget *> m_controls;
    platform::BrowserView *m_browser = nullptr;
};

// Loads the browser module on first use, then runs PreviewWindow modally and returns once it
// has closed. A missing or broken module is reported and opens no window.
void showPreviewWindow(platform::MessageBoxes *messageBoxes, QWidget *parent = nullptr);
