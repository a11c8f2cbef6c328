#pragma once

#include "check/ForumCode.h"
#include "ui/design/ActivationHandBack.h"
#include "ui/design/NamedControls.h"

#include <QKeyCombination>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class WorkFolder;

namespace platform {
class BrowserFactory;
class BrowserView;
class MessageBoxes;
class ScintillaEditor;
enum class InPlaceOutcome;
} // namespace platform

// 论坛代码: the editor's post in Discuz! code, beside the main window. It holds the code
// (read-only; 复制, or Ctrl+C with nothing selected, copies all of it), the code's length as the
// forum counts it against the limit of 论坛设置, the list 无法转换 of what the code cannot carry
// (Enter or a double-click selects that place in the editor), and the code as the forum shows
// it, in the sealed browser of 跟随预览. It follows the text once typing rests; typing never
// waits for it, and showing it takes no focus from the editor.
class ForumCodeWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 300;
    // A list of tens of thousands of rows would take seconds to lay out.
    static constexpr int MaxListedRows = 1000;

    // Without `browsers` the window shows no preview and says why (`whyNoBrowser`).
    ForumCodeWindow(platform::BrowserFactory *browsers, const QString &whyNoBrowser,
                    platform::ScintillaEditor &editor, const WorkFolder &workFolder);
    ~ForumCodeWindow() override;

    // Shows the window without taking the focus and converts (ToolWindows places it).
    void showAndFollow();
    // Converts the editor's text now and sends the preview on its way.
    void refresh();
    // Copies the whole code to the clipboard.
    void copyAll();
    // Selects the place of a listed part in the editor and scrolls it into sight.
    void goToLoss(int row);

    const ForumCodeConversion &conversion() const { return m_conversion; }
    QPlainTextEdit &codeBox() const;
    QListWidget &lossList() const;
    QLabel &lengthLabel() const;
    QLabel &statusLine() const;
    platform::BrowserView *browser() const { return m_browser; }
    QWidget *control(const char *designName) const
    {
        return m_controls.find(QString::fromUtf8(designName));
    }
    // Conversions and pages shown so far, for checks.
    int refreshCount() const { return m_refreshes; }
    int previewCount() const { return m_previews; }
    // No change waits to be converted and no page is on its way.
    bool isIdle() const { return !m_busy && !m_changedMeanwhile && !m_typingPause.isActive(); }

signals:
    void previewShown();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void textChanged();
    void showPreview();
    void previewDone(platform::InPlaceOutcome outcome);
    void showStatus(const QString &text, bool trouble);

    platform::ScintillaEditor &m_editor;
    const WorkFolder &m_workFolder;
    NamedControls m_controls;
    platform::BrowserView *m_browser = nullptr;
    ForumCodeConversion m_conversion;
    QByteArray m_shownCode;
    QTimer m_typingPause;
    bool m_busy = false;
    bool m_changedMeanwhile = false;
    int m_refreshes = 0;
    int m_previews = 0;
    ActivationHandBack m_handBack{*this};
};

// 转为论坛代码 (Ctrl+Shift+B wherever the focus is in the main window) and 从论坛代码导入.
class ForumCode : public QObject
{
    Q_OBJECT

public:
    ForumCode(QWidget &mainWindow, platform::ScintillaEditor &editor, const WorkFolder &workFolder,
              platform::MessageBoxes &messageBoxes);
    ~ForumCode() override;

    ForumCodeWindow *window() const { return m_window; }
    // Opens the window, or brings the open one up to date.
    void open();
    // Discuz! code from the clipboard, as the forum renders it, at the caret as one undo step.
    void importFromClipboard();

signals:
    // A window was made, for the keys that are its own.
    void windowOpened(QWidget &window);

private:
    QWidget &m_mainWindow;
    platform::ScintillaEditor &m_editor;
    const WorkFolder &m_workFolder;
    platform::MessageBoxes &m_messageBoxes;
    QPointer<ForumCodeWindow> m_window;
};
