/*
 * Builds the find and replace tool window and passes what it holds to a FindSession. Edits to the
 * find box and option changes call search(), which hands the pattern, options and scope flag to
 * the session and selects the nearest match. The buttons call the session's next, previous and
 * replace methods, and each first records the pattern in the history kept in the settings. open()
 * prepares the find text and scope from the editor's selection. Hiding the window stops the
 * session, which clears its marks and held text.
 */
#include "FindReplace.h"

#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"
#include "ui/design/ToolWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

// Members are built in header order, so m_session is constructed after m_editor and gets the same
// editor.
FindReplace::FindReplace(platform::ScintillaEditor &editor, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool), m_editor(editor), m_mainWindow(mainWindow), m_session(editor)
{
    setObjectName(QStringLiteral("查找窗口"));
    // Widgets come first: loadHistory fills m_findBox, and the connect below needs m_status.
    buildWidgets();
    // Its keys are commands (ui/design/Commands.h) that the main window gives it.
    if (mainWindow)
        ToolWindows::of(*mainWindow).add(*this, QStringLiteral("find"));
    loadHistory();
    connect(&m_session, &FindSession::statusChanged, m_status, &QLabel::setText);
}

FindReplace::~FindReplace() = default;

void FindReplace::buildWidgets()
{
    auto *findLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
    m_findBox = new QComboBox(this);
    m_findBox->setObjectName(QStringLiteral("查找内容"));
    m_findBox->setAccessibleName(QStringLiteral("查找内容"));
    m_findBox->setEditable(true);
    // Typed text is never added by the box itself; the items change only through loadHistory and
    // remember.
    m_findBox->setInsertPolicy(QComboBox::NoInsert);
    m_findBox->setMaxCount(HistorySize);
    // An inline completion from the history would change what is being typed and searched.
    m_findBox->setCompleter(nullptr);
    m_findBox->setMinimumWidth(280);
    findLabel->setBuddy(m_findBox);

    m_replaceLabel = new QLabel(QStringLiteral("替换为(&P)："), this);
    m_replaceBox = new QLineEdit(this);
    m_replaceBox->setObjectName(QStringLiteral("替换为"));
    m_replaceBox->setAccessibleName(QStringLiteral("替换为"));
    m_replaceLabel->setBuddy(m_replaceBox);

    auto option = [this](const char *name, const char *caption) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromUtf8(name));
        box->setAccessibleName(QString::fromUtf8(name));
        // Any option change searches again at once with the new options.
        connect(box, &QCheckBox::toggled, this, [this] { search(); });
        return box;
    };
    m_caseSensitive = option("区分大小写", "区分大小写(&C)");
    m_wholeWord = option("全字匹配", "全字匹配(&W)");
    m_regex = option("正则表达式", "正则表达式(&E)");
    m_inSelection = option("在选区内", "在选区内(&L)");
    // Stays off until updateScopeOption finds a selection over several lines.
    m_inSelection->setEnabled(false);

    auto button = [this](const char *name, const char *caption, void (FindReplace::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAccessibleName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton *next = button("下一个", "下一个(&F)", &FindReplace::findNext);
    QPushButton *previous = button("上一个", "上一个(&B)", &FindReplace::findPrevious);
    m_replaceButton = button("替换", "替换(&R)", &FindReplace::replaceOne);
    m_replaceAllButton = button("全部替换", "全部替换(&A)", &FindReplace::replaceAll);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("查找结果"));
    m_status->setAccessibleName(QStringLiteral("查找结果"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findBox, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(previous, 0, 3);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replaceBox, 1, 1);
    grid->addWidget(m_replaceButton, 1, 2);
    grid->addWidget(m_replaceAllButton, 1, 3);
    auto *options = new QHBoxLayout;
    for (QCheckBox *box : {m_caseSensitive, m_wholeWord, m_regex, m_inSelection})
        options->addWidget(box);
    options->addStretch();
    grid->addLayout(options, 2, 0, 1, 4);
    grid->addWidget(m_status, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    // Tab goes from the find box to the replace box.
    setTabOrder(m_findBox, m_replaceBox);
    setTabOrder(m_replaceBox, m_caseSensitive);

    // Every change of the find text searches at once, and each search cancels the one before it in
    // the session.
    connect(m_findBox, &QComboBox::editTextChanged, this, [this] { search(); });
    // The replacement text goes straight to the session and starts no search.
    connect(m_replaceBox, &QLineEdit::textChanged, &m_session, &FindSession::setReplacement);
}

void FindReplace::openFind()
{
    open(false);
}

void FindReplace::openReplace()
{
    open(true);
}

void FindReplace::open(bool replace)
{
    setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    m_replaceLabel->setVisible(replace);
    m_replaceBox->setVisible(replace);
    m_replaceButton->setVisible(replace);
    m_replaceAllButton->setVisible(replace);

    const long start = m_editor.selectionStart();
    const long end = m_editor.selectionEnd();
    const bool oneLine = m_editor.lineFromPosition(start) == m_editor.lineFromPosition(end);
    // Done before setEditText below, because that call triggers search(), which reads the 在选区内
    // box. A selection over lines also moves the caret to the scope's start here.
    updateScopeOption();
    if (end > start && oneLine) {
        // With regular expressions on, the selected text is escaped so it matches literally: "a.b"
        // becomes "a\.b".
        const QString selected = QString::fromUtf8(m_editor.rawTextRange(start, end));
        // Setting the same text again would search again and move nothing, but costs a search.
        const QString pattern =
            m_regex->isChecked() ? QRegularExpression::escape(selected) : selected;
        // Hiding stops the session and clears its marks, so a hidden window searches again even
        // when the text is unchanged.
        if (pattern != m_findBox->currentText())
            m_findBox->setEditText(pattern);
        else if (!isVisible())
            search();
    } else if (!isVisible()) {
        search();
    }
    // Turned on at every open, because hiding turns it off through stop().
    m_session.setFollowingEdits(true);
    show();
    raise();
    activateWindow();
    m_findBox->setFocus(Qt::ShortcutFocusReason);
    // The whole find text is selected so typing replaces it.
    m_findBox->lineEdit()->selectAll();
}

void FindReplace::updateScopeOption()
{
    // Taken means a selection over lines, Kept means a scope marked earlier is still there, and
    // None means neither. Kept returns early and leaves the check box as the user set it.
    const FindSession::Scope scope = m_session.takeSelectionAsScope();
    if (scope == FindSession::Scope::Kept)
        return;
    // Blocked so the check box's toggled signal does not start a search while it is set; open()
    // decides whether to search.
    const QSignalBlocker quiet(m_inSelection);
    m_inSelection->setEnabled(scope == FindSession::Scope::Taken);
    m_inSelection->setChecked(scope == FindSession::Scope::Taken);
}

void FindReplace::search()
{
    m_session.setQuery(m_findBox->currentText(), options());
    m_session.setInScope(m_inSelection->isChecked());
    // true: the nearest match from the selection's start is selected.
    m_session.search(true);
}

void FindReplace::closeAndReturn()
{
    hide();
    if (m_mainWindow)
        m_mainWindow->activateWindow();
    // Focus goes back to the main window and then the editor, so typing continues in the text.
    m_editor.setFocus(Qt::OtherFocusReason);
}

void FindReplace::keyPressEvent(QKeyEvent *e)
{
    // Esc that a control let through.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier)
        return closeAndReturn();
    QWidget::keyPressEvent(e);
}

void FindReplace::closeEvent(QCloseEvent *e)
{
    // Closing also hides the window, so hideEvent records the pattern and stops the session as it
    // does for Esc.
    QWidget::closeEvent(e);
    if (m_mainWindow)
        m_mainWindow->activateWindow();
    m_editor.setFocus(Qt::OtherFocusReason);
}

void FindReplace::hideEvent(QHideEvent *e)
{
    // Keeps the last pattern in the history even if no button was pressed, then stops the session,
    // which drops the marks, the scope and the held copy of the text.
    remember(m_findBox->currentText());
    m_session.stop();
    QWidget::hideEvent(e);
}

// 在选区内 is not part of the options; search() hands it to the session separately.
SearchOptions FindReplace::options() const
{
    SearchOptions o;
    o.caseSensitive = m_caseSensitive->isChecked();
    o.wholeWord = m_wholeWord->isChecked();
    o.regex = m_regex->isChecked();
    return o;
}

QString FindReplace::status() const
{
    return m_status->text();
}

void FindReplace::findNext()
{
    // F3 in the editor with the window closed opens it.
    if (!isVisible())
        return openFind();
    // Each action records the pattern first, so the history holds what was actually searched.
    remember(m_findBox->currentText());
    m_session.findNext();
}

void FindReplace::findPrevious()
{
    if (!isVisible())
        return openFind();
    remember(m_findBox->currentText());
    m_session.findPrevious();
}

void FindReplace::replaceOne()
{
    remember(m_findBox->currentText());
    m_session.replaceOne();
}

void FindReplace::replaceAll()
{
    remember(m_findBox->currentText());
    m_session.replaceAll();
}

void FindReplace::loadHistory()
{
    const QSignalBlocker quiet(m_findBox);
    m_findBox->clear();
    // Stored history longer than HistorySize is cut to its first HistorySize entries.
    m_findBox->addItems(platform::settings::findHistory().get().mid(0, HistorySize));
    // The box starts empty, not holding the most recent pattern.
    m_findBox->setEditText(QString());
}

// Moves the pattern to the front without duplicates and keeps at most HistorySize entries: with
// history [b, a, c], remembering "a" gives [a, b, c]. An empty pattern is not stored, and one
// already first changes nothing.
void FindReplace::remember(const QString &pattern)
{
    if (pattern.isEmpty())
        return;
    QStringList history = platform::settings::findHistory().get();
    if (!history.isEmpty() && history.first() == pattern)
        return;
    history.removeAll(pattern);
    history.prepend(pattern);
    history = history.mid(0, HistorySize);
    platform::settings::findHistory().set(history);
    // The box's items follow, its text and cursor stay as they are.
    QLineEdit *edit = m_findBox->lineEdit();
    const int cursor = edit->cursorPosition();
    // With signals blocked, rebuilding the items starts no search.
    const QSignalBlocker quiet(m_findBox);
    m_findBox->clear();
    m_findBox->addItems(history);
    m_findBox->setEditText(pattern);
    edit->setCursorPosition(cursor);
}
