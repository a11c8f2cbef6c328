#include "DraftKeeper.h"

#include "OpenPage.h"
#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"

#include <QDir>

DraftKeeper::DraftKeeper(platform::ScintillaEditor &editor, platform::MessageBoxes &messageBoxes,
                         const QString &folder, QObject *parent)
    : QObject(parent), m_editor(editor), m_messageBoxes(messageBoxes),
      m_store(folder, MaxOpenFileSize)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &DraftKeeper::startWrite);
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &DraftKeeper::startWrite);
    // One writer, so that two writes of the draft never overtake each other.
    m_writer.setMaxThreadCount(1);
    connect(&editor, &platform::ScintillaEditor::textEdited, this, &DraftKeeper::onEdited);
}

DraftKeeper::~DraftKeeper()
{
    flush();
}

platform::DraftPlace DraftKeeper::place() const
{
    platform::DraftPlace p;
    p.caret = m_editor.caretPosition();
    p.anchor = m_editor.anchorPosition();
    p.firstLine = m_editor.firstVisibleDocumentLine();
    return p;
}

platform::Draft DraftKeeper::snapshot() const
{
    return {m_editor.rawText(), place()};
}

platform::DraftFiles DraftKeeper::files()
{
    if (!m_store.hasDraft())
        m_store.startNew();
    return m_store.files();
}

namespace {
// A draft is the editor's text in UTF-8, held to what opening a file accepts.
bool isDraftText(const QByteArray &text)
{
    return isEditableText(QString::fromUtf8(text));
}
} // namespace

bool DraftKeeper::restore()
{
    const std::optional<platform::Draft> draft = m_store.claimNewest(isDraftText);
    if (!draft || draft->text.isEmpty())
        return false;
    m_editor.replaceAllRaw(draft->text);
    m_editor.emptyUndoBuffer();
    const long length = m_editor.length();
    platform::DraftPlace p = draft->place;
    p.caret = qBound(0L, p.caret, length);
    p.anchor = p.caret;
    p.firstLine = qMax(0L, p.firstLine);
    m_editor.setSelection(p.anchor, p.caret);
    showPlace(p);
    // Lines wrap to the editor's width only once it is laid out on screen, which moves the
    // view; so once more when the window is up.
    QTimer::singleShot(0, this, [this, p] { showPlace(p); });
    // Putting the draft back is no edit of the user's.
    m_written = m_generation;
    m_writtenPlace = place();
    return true;
}

void DraftKeeper::showPlace(const platform::DraftPlace &p)
{
    m_editor.setFirstVisibleDocumentLine(p.firstLine);
    m_editor.ensureCaretVisible();
}

void DraftKeeper::onEdited()
{
    ++m_generation;
    m_pause.start();
}

void DraftKeeper::startWrite()
{
    // A write in flight starts the next one when it is done.
    if (!dirty() || m_writing)
        return;
    m_writing = true;
    const quint64 generation = m_generation;
    const platform::Draft draft = snapshot();
    const platform::DraftFiles draftFiles = files();
    m_writer.start([this, generation, draft, draftFiles] {
        const platform::Result<void> result = platform::writeDraft(draftFiles, draft);
        {
            QMutexLocker lock(&m_finishedLock);
            m_finished = Finished{generation, draft.place, result};
        }
        QMetaObject::invokeMethod(this, &DraftKeeper::collectWrite, Qt::QueuedConnection);
    });
}

bool DraftKeeper::takeFinished()
{
    std::optional<Finished> finished;
    {
        QMutexLocker lock(&m_finishedLock);
        finished.swap(m_finished);
    }
    if (!finished)
        return false;
    m_writing = false;
    settle(*finished);
    return true;
}

void DraftKeeper::collectWrite()
{
    if (!takeFinished())
        return;
    if (m_failing) {
        m_retry.start();
        if (!m_told) {
            m_told = true;
            tellUser(QStringLiteral("您可以照常编辑，程序稍后会再试。"));
        }
        return;
    }
    // Typed on while the draft was being written, and paused already.
    if (dirty() && !m_pause.isActive())
        startWrite();
}

void DraftKeeper::settle(const Finished &finished)
{
    if (finished.result) {
        m_written = finished.generation;
        m_writtenPlace = finished.place;
        m_failing = false;
        m_told = false;
        m_retry.stop();
    } else {
        m_failing = true;
        m_lastError = finished.result.error().message;
    }
}

bool DraftKeeper::flush()
{
    m_pause.stop();
    m_writer.waitForDone();
    takeFinished();
    const platform::Draft draft = snapshot();
    if (!dirty() && draft.place == m_writtenPlace)
        return true;
    const platform::Result<void> result =
        dirty() ? platform::writeDraft(files(), draft)
        // Only the caret or the view moved. An empty editor keeps no draft and so no place.
        : draft.text.isEmpty() ? platform::Result<void>()
                               : platform::writeDraftPlace(files(), draft.place);
    settle({m_generation, draft.place, result});
    return result.has_value();
}

QString DraftKeeper::notKeptMessage() const
{
    return QStringLiteral("编辑框中的代码无法保存为草稿，关闭后就会丢失。\n\n"
                          "草稿保存在：%1\n原因：%2")
        .arg(QDir::toNativeSeparators(m_store.folder()), m_lastError);
}

void DraftKeeper::keepAsOlderDraft()
{
    flush();
    m_store.keepAsOlder();
    m_writtenPlace = {};
}

QList<DraftKeeper::Offered> DraftKeeper::olderDrafts() const
{
    QList<Offered> offered;
    for (const platform::OlderDraft &older : m_store.olderDrafts()) {
        const platform::Result<platform::Draft> read =
            platform::readDraft(older.files, m_store.maxSize());
        if (!read || read->text.isEmpty() || !isDraftText(read->text))
            continue;
        const QString text = QString::fromUtf8(read->text);
        QString firstLine = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
        if (firstLine.size() > 60)
            firstLine = firstLine.left(60) + QStringLiteral("…");
        offered.append({older.files, older.written, older.size, firstLine});
    }
    return offered;
}

platform::Result<void> DraftKeeper::openOlderDraft(const platform::DraftFiles &files)
{
    const platform::Result<platform::Draft> read = platform::readDraft(files, m_store.maxSize());
    if (!read)
        return platform::failure(read.error().message);
    if (!isDraftText(read->text))
        return platform::failure(QStringLiteral("这不是文本：其中含有空字节。"));
    keepAsOlderDraft();
    // One undo step, as opening a file.
    m_editor.replaceAllRaw(read->text);
    m_editor.setCaretPosition(0);
    return {};
}

void DraftKeeper::tellUser(const QString &advice)
{
    m_messageBoxes.showError(
        QStringLiteral("草稿"),
        QStringLiteral("无法保存草稿：\n%1\n\n%2\n\n%3")
            .arg(QDir::toNativeSeparators(m_store.files().text), m_lastError, advice));
}
