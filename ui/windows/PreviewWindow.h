#pragma once

#include "ui/design/NamedControls.h"

#include <QDialog>

class PreviewFile;
class QUrl;

namespace platform {
class BrowserFactory;
class BrowserView;
class MessageBoxes;
class ShellOpener;
enum class RendererEnd;
} // namespace platform

// Shows the preview's page file in an embedded browser. The file is the browser's only
// source, so relative addresses in the user's code resolve against the folder it sits in.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    // `opener` takes the web addresses the user opens in a new window.
    PreviewWindow(platform::BrowserFactory &browsers, PreviewFile &file,
                  platform::ShellOpener &opener, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    QWidget *control(const QString &designName) const { return m_controls.find(designName); }
    platform::BrowserView &browser() const { return *m_browser; }

private:
    void closeWithButton();
    void openInUserBrowser(const QUrl &address);
    void showRendererEnded(platform::RendererEnd how);
    void showNote(const QString &text, bool trouble);

    NamedControls m_controls;
    platform::BrowserView *m_browser = nullptr;
    PreviewFile &m_file;
    platform::ShellOpener &m_opener;
};

// Loads the browser module on first use, then runs PreviewWindow on `file` modally and
// returns once it has closed. A missing or broken module is reported and opens no window.
void showPreviewWindow(PreviewFile &file, platform::MessageBoxes &messageBoxes,
                       platform::ShellOpener &opener, QWidget *parent = nullptr);
