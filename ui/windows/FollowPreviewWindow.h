#pragma once

#include "ui/design/ActivationHandBack.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QUrl;
class WorkFolder;

namespace platform {
class BrowserFactory;
class BrowserView;
class MessageBoxes;
class ScintillaEditor;
class ShellOpener;
enum class InPlaceOutcome;
enum class RendererEnd;
} // namespace platform

// 跟随预览: a window beside the main window that shows the editor's page as the modal preview
// would and follows the typing. It updates the page in place once typing pauses, so music that
// the edit did not touch keeps playing and the scroll stays; it never takes the keyboard focus,
// and typing never waits for it.
class FollowPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    // The pause after the last change before the page follows it.
    static constexpr int PauseMs = 300;

    FollowPreviewWindow(platform::BrowserFactory &browsers, platform::ScintillaEditor &editor,
                        const WorkFolder &workFolder, platform::ShellOpener &opener);
    ~FollowPreviewWindow() override;

    // Shows the window beside `mainWindow` (see ToolWindows), without taking the focus, and
    // shows the page.
    void showBeside(QWidget &mainWindow);

    platform::BrowserView &browser() const { return *m_browser; }
    QCheckBox &pauseBox() const { return *m_pause; }
    QLabel &statusLine() const { return *m_status; }
    // Pages handed to the browser so far, for checks.
    int refreshCount() const { return m_refreshes; }
    // No change waits to be shown and no page is on its way.
    bool isIdle() const { return !m_busy && !m_changedMeanwhile && !m_typingPause.isActive(); }

signals:
    // A page has been shown (updated in place or reloaded) or could not be built or shown.
    void refreshed();

protected:
    void changeEvent(QEvent *e) override;

private:
    void textChanged();
    void refresh();
    void refreshDone(platform::InPlaceOutcome outcome);
    void setPaused(bool paused);
    void openInUserBrowser(const QUrl &address);
    void showRendererEnded(platform::RendererEnd how);
    void showStatus(const QString &text, bool trouble);

    platform::ScintillaEditor &m_editor;
    const WorkFolder &m_workFolder;
    platform::ShellOpener &m_opener;
    platform::BrowserView *m_browser = nullptr;
    QCheckBox *m_pause = nullptr;
    QLabel *m_status = nullptr;
    QTimer m_typingPause;
    bool m_busy = false; // a page is on its way to the browser
    bool m_changedMeanwhile = false;
    bool m_outOfDate = false; // the text changed since the page shown was built
    int m_refreshes = 0;
    ActivationHandBack m_handBack{*this};
};

// F12 and the editor menu's 跟随预览: opens and closes the follow preview of a main window.
// The window is a top-level window of its own; it closes with the main window.
class FollowPreview : public QObject
{
    Q_OBJECT

public:
    FollowPreview(QWidget &mainWindow, platform::ScintillaEditor &editor,
                  const WorkFolder &workFolder, platform::MessageBoxes &messageBoxes,
                  platform::ShellOpener &opener);
    ~FollowPreview() override;

    bool isOpen() const { return !m_window.isNull(); }
    FollowPreviewWindow *window() const { return m_window; }
    void toggle();
    // Loads the browser module on first use; a missing or broken one is reported.
    void open();
    void close();

signals:
    // A window was made and is about to show: the main window gives it its keys.
    void windowOpened(QWidget &window);

private:
    QWidget &m_mainWindow;
    platform::ScintillaEditor &m_editor;
    const WorkFolder &m_workFolder;
    platform::MessageBoxes &m_messageBoxes;
    platform::ShellOpener &m_opener;
    QPointer<FollowPreviewWindow> m_window;
};
