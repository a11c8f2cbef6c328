#pragma once

#include <QElapsedTimer>
#include <QFrame>

class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

// The page's alert, confirm and prompt, drawn over the page inside the browser rather than as
// windows of their own: the preview window's close button and Esc keep working while a page
// raises one dialog after another. From the third dialog in a row on, the user may stop the
// page's dialogs for as long as the preview lasts.
class PageDialogs : public QFrame
{
    Q_OBJECT

public:
    enum class Kind
    {
        Alert,
        Confirm,
        Prompt,
    };

    // Dialogs that follow the previous one within this time count as one row.
    static constexpr int RowGapMs = 2000;
    static constexpr int OfferStopFrom = 3;

    // `browser` is the widget the dialogs are drawn over.
    explicit PageDialogs(QWidget *browser);

    // Shows a dialog and waits for the user's answer; true for 确定. Answers false at once,
    // showing nothing, when the page's dialogs have been stopped, when the window is not
    // shown, or when another dialog is still open; a window that closes meanwhile ends the
    // dialog with false too.
    bool ask(Kind kind, const QString &message, const QString &defaultText, QString *answer);
    // Ends a dialog still open as 取消 would; nothing when none is.
    void dismiss() { finish(false); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeOverBrowser();
    void finish(bool accepted);

    QLabel *m_message = nullptr;
    QLineEdit *m_input = nullptr;
    QCheckBox *m_stop = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QEventLoop *m_loop = nullptr;
    bool m_stopped = false;
    int m_inARow = 0;
    QElapsedTimer m_sinceLast;
};
