#pragma once

#include "check/Finding.h"
#include "check/PlayableFormats.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <vector>

namespace platform {
class ScintillaEditor;
}

// Checks the editor's fragment whenever typing pauses, off the UI thread, and marks each
// finding with a squiggle: red for the HTML structure, orange for what a forum post needs.
// Resting the pointer on a squiggle shows its message in a call tip. The check only reads
// the text; a result made of an older text than the editor's is dropped.
class CodeChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 300;
    static constexpr int StructureIndicator = 8; // the first indicator left to containers
    static constexpr int ForumPostIndicator = 9;

    explicit CodeChecker(platform::ScintillaEditor &editor, QObject *parent = nullptr);
    ~CodeChecker() override;

    // The findings painted now.
    const std::vector<Finding> &findings() const { return m_findings; }
    bool isUpToDate() const { return m_paintedEdit == m_edit; }
    // The findings of the text as it stands: when the last check is older, checks now, on
    // this thread.
    const std::vector<Finding> &currentFindings();

    // The answers of the preview's browser; a change checks again.
    void setPlayableFormats(const PlayableFormats &formats);

signals:
    // New findings are painted, all of them.
    void checked();

private:
    void noteEdit();
    void startCheck();
    void checkFinished();
    void paint(std::vector<Finding> findings, quint64 edit);
    void fillSome();
    void showCallTip(int position);

    platform::ScintillaEditor &m_editor;
    PlayableFormats m_formats;
    QTimer m_pause;
    QFutureWatcher<std::vector<Finding>> m_running;
    // Edits are counted; a check belongs to the count at its start.
    quint64 m_edit = 0;
    quint64 m_runningEdit = 0;
    quint64 m_paintedEdit = 0;
    bool m_checkAgain = false; // the pause ended while a check ran
    std::vector<Finding> m_findings;
    size_t m_nextToFill = 0;
    size_t m_leftToFill = 0;
};

// Breaks a message into lines of about `width` columns for a call tip, which does not wrap
// by itself; a Chinese character takes two columns.
QString wrapForCallTip(const QString &message, int width = 56);
