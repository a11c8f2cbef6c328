#pragma once

#include "check/BoundedCheck.h"
#include "check/Finding.h"
#include "check/ForumProfile.h"
#include "check/PlayableFormats.h"
#include "platform/LatestRun.h"

#include <QObject>
#include <QTimer>

#include <vector>

namespace platform {
class ScintillaEditor;
}

// Checks the editor's fragment whenever typing pauses, off the UI thread and within bounds
// (BoundedCheck), and marks each finding with a squiggle: red for the HTML structure, orange
// for what a forum post needs. Resting the pointer on a squiggle shows its message in a call
// tip. The check only reads the text; a check of an older text than the editor's is stopped
// when the next one starts, and its result dropped.
class CodeChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int PauseMs = 300;
    static constexpr int StructureIndicator = 8; // the first indicator left to containers
    static constexpr int ForumPostIndicator = 9;

    explicit CodeChecker(platform::ScintillaEditor &editor, QObject *parent = nullptr);
    ~CodeChecker() override;

    platform::ScintillaEditor &editor() const { return m_editor; }

    // The findings painted now.
    const std::vector<Finding> &findings() const { return m_findings; }
    bool isUpToDate() const { return m_edits.isLatest(m_paintedEdit); }
    // Whether the painted findings include the structure ones, and if not, why (Chinese).
    StructureState structureState() const { return m_structure; }
    QString structureNote() const { return m_structureNote; }
    // Findings of some text are painted, if not of the text as it stands.
    bool hasEarlierResult() const { return m_paintedEdit > 0; }
    bool isChecking() const { return m_check.isRunning(); }
    const BoundedCheck &check() const { return m_check; }
    // The findings of the text as it stands, as far as they are known after `waitMs`: checks
    // at once unless that check is under way, and waits for it with the event loop running.
    // Check isUpToDate() for whether the wait was long enough.
    const std::vector<Finding> &currentFindings(int waitMs = 10000);

    // The answers of the preview's browser; a change checks again.
    void setPlayableFormats(const PlayableFormats &formats);
    // The forum the post is for, at first as 论坛设置 left it; a change checks again.
    const ForumProfile &forumProfile() const { return m_profile; }
    void setForumProfile(const ForumProfile &profile);
    // The post's length as that forum counts it, of the text as it stands (the first line of
    // the "检查代码" message).
    QString lengthLine() const;

signals:
    // New findings are painted, all of them.
    void checked();

private:
    void noteEdit();
    void startCheck();
    void checkFinished();
    void paint(std::vector<Finding> findings, quint64 edit,
               StructureState structure = StructureState::Checked, const QString &note = {});
    void fillSome();
    void showCallTip(int position);

    platform::ScintillaEditor &m_editor;
    PlayableFormats m_formats;
    ForumProfile m_profile;
    QTimer m_pause;
    BoundedCheck m_check;
    // Each edit makes the checks before it stale; a check belongs to the latest at its start.
    platform::LatestRun m_edits;
    quint64 m_runningEdit = 0;
    quint64 m_paintedEdit = 0;
    std::vector<Finding> m_findings;
    StructureState m_structure = StructureState::Checked;
    QString m_structureNote;
    size_t m_nextToFill = 0;
    size_t m_leftToFill = 0;
};

// Breaks a message into lines of about `width` columns for a call tip, which does not wrap
// by itself; a Chinese character takes two columns.
QString wrapForCallTip(const QString &message, int width = 56);
