#pragma once

#include "FindSession.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ScintillaEditor;
}

// 查找 / 替换: a small tool window beside the editor. Every match of what is typed in the find
// box is marked in the editor as one types, the nearest one from the selection on is selected,
// and the window says which match of how many it is. The search itself is a FindSession; the
// window holds its controls, keys, history and status line.
class FindReplace : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MatchIndicator = FindSession::MatchIndicator;
    static constexpr int ScopeIndicator = FindSession::ScopeIndicator;
    static constexpr int MarkCap = FindSession::MarkCap;
    static constexpr int HistorySize = 10;

    FindReplace(platform::ScintillaEditor &editor, QWidget *mainWindow);
    ~FindReplace() override;

    // Shows the window with the find box focused, holding the editor's selection when that is
    // on one line; a selection over lines becomes the range 在选区内 searches. openReplace()
    // shows the 替换 row too.
    void openFind();
    void openReplace();
    // Hides the window and gives the focus back to the editor (Esc).
    void closeAndReturn();

    void findNext();
    void findPrevious();
    // Replaces the selected match and goes to the next one.
    void replaceOne();
    // Replaces every match as one undo step.
    void replaceAll();

    // What the window says under its options.
    QString status() const;
    int matchCount() const { return m_session.matchCount(); }
    bool isCapped() const { return m_session.isCapped(); }
    bool isBusy() const { return m_session.isBusy(); }
    FindSession &session() { return m_session; }

protected:
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildWidgets();
    void open(bool replace);
    SearchOptions options() const;
    void updateScopeOption();
    // Hands the boxes and options to the session and searches.
    void search();

    void remember(const QString &pattern);
    void loadHistory();

    platform::ScintillaEditor &m_editor;
    QPointer<QWidget> m_mainWindow;
    FindSession m_session;
    QComboBox *m_findBox = nullptr;
    QLabel *m_replaceLabel = nullptr;
    QLineEdit *m_replaceBox = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_regex = nullptr;
    QCheckBox *m_inSelection = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QLabel *m_status = nullptr;
};
