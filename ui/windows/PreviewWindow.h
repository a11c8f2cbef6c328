#pragma once

#include "ui/design/NamedControls.h"

#include <QDialog>

namespace platform {
class BrowserFactory;
class BrowserView;
class MessageBoxes;
} // namespace platform

// Shows temp.htm in an embedded browser. The file is the browser's only source, so relative
// addresses in the user's code resolve against the folder the page sits in.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewWindow(platform::BrowserFactory &browsers, QWidget *parent = nullptr);

    QWidget *control(const QString &designName) const { return m_controls.find(designName); }
    platform::BrowserView &browser() const { return *m_browser; }

private:
    void closeWithButton();

    NamedControls m_controls;
    platform::BrowserView *m_browser = nullptr;
};

// Loads the browser module on first use, then runs PreviewWindow modally and returns once it
// has closed. A missing or broken module is reported and opens no window.
void showPreviewWindow(platform::MessageBoxes &messageBoxes, QWidget *parent = nullptr);
