#include "DraftKeeper.h"

#include "platform/MessageBoxes.h"
#include "platform/ScintillaEditor.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

DraftKeeper::DraftKeeper(platform::ScintillaEditor &editor, platform::MessageBoxes &messageBoxes,
                         const QString &folder, QObject *parent)
    : QObject(parent), m_editor(editor), m_messageBoxes(messageBoxes), m_store(folder, MaxDraftSize)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &DraftKeeper::startWrite);
    m_maxWait.setSingleShot(true);
    connect(&m_maxWait, &QTimer::timeout, this, &DraftKeeper::startWrite);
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

platform::DraftFiles DraftKeeper::files()
{
    if (!m_store.hasDraft())
        m_store.startNew();
    return m_store.files();
}

namespace {
// A draft is the editor's text in UTF-8, held to what opening a file accepts (no NUL, which
// in UTF-8 is the zero byte alone): looked for in the bytes, without a decoded copy.
bool isDraftText(const QByteArray &text)
{
    return !text.contains('\0');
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

platform::Result<void> DraftKeeper::fitsInADraft() const
{
    const long length = m_editor.length();
    if (length <= MaxDraftSize)
        return {};
    return platform::failure(QStringLiteral("编辑框中的代码有 %1 MB，草稿最多保存 %2 MB。")
                                 .arg(double(length) / (1 << 20), 0, 'f', 1)
                                 .arg(MaxDraftSize >> 20));
}

void DraftKeeper::onEdited()
{
    ++m_generation;
    m_pause.start();
    if (!m_maxWait.isActive() && m_maxWaitMs > 0)
        m_maxWait.start(m_maxWaitMs);
}

void DraftKeeper::startWrite()
{
    // A write in flight starts the next one when it is done.
    if (!dirty() || m_writing)
        return;
    m_writing = true;
    // The edits from here on are the next write's.
    m_maxWait.stop();
    ++m_writeId;
    if (const platform::Result<void> fits = fitsInADraft(); !fits) {
        QMutexLocker lock(&m_finishedLock);
        m_finished = Finished{m_generation, place(), fits};
        QMetaObject::invokeMethod(this, &DraftKeeper::collectWrite, Qt::QueuedConnection);
        return;
    }
    m_pieces = std::make_shared<platform::DraftWriter>(files());
    m_piecesGeneration = m_generation;
    m_piecesPlace = place();
    m_piecesDone = 0;
    writeNextPiece();
}

void DraftKeeper::writeNextPiece()
{
    if (m_generation != m_piecesGeneration) {
        dropPieces();
        return;
    }
    const long length = m_editor.length();
    const long end = long(std::min<qint64>(length, m_piecesDone + PieceBytes));
    const QByteArray piece = m_editor.rawTextRange(m_piecesDone, end);
    m_piecesDone = end;
    const bool last = end >= length;
    const std::shared_ptr<platform::DraftWriter> writer = m_pieces;
    const quint64 generation = m_piecesGeneration, id = m_writeId;
    const platform::DraftPlace place = m_piecesPlace;
    m_writer.start([this, writer, piece, last, generation, id, place] {
        platform::Result<void> result = writer->append(piece);
        if (result && !last) {
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (id == m_writeId && m_pieces)
                        writeNextPiece();
                },
                Qt::QueuedConnection);
            return;
        }
        if (result)
            result = writer->commit(place);
        {
            QMutexLocker lock(&m_finishedLock);
            m_finished = Finished{generation, place, result};
        }
        QMetaObject::invokeMethod(this, &DraftKeeper::collectWrite, Qt::QueuedConnection);
    });
}

void DraftKeeper::dropPieces()
{
    // The half-written file goes on the writer's thread, after the pieces before it.
    if (m_pieces)
        m_writer.start([pieces = std::exchange(m_pieces, nullptr)] {});
    ++m_writeId;
    m_writing = false;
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
    m_pieces.reset();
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
    // Typed on while the draft was being written, and paused already or waited long enough
    // (the wait ran out while this write was under way).
    if (dirty() && (!m_pause.isActive() || (m_maxWaitMs > 0 && !m_maxWait.isActive())))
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
    m_maxWait.stop();
    m_writer.waitForDone();
    takeFinished();
    // A write in pieces under way is given up: this one writes the text as it stands.
    if (m_pieces)
        dropPieces();
    m_writer.waitForDone();
    const platform::DraftPlace now = place();
    if (!dirty() && now == m_writtenPlace)
        return true;
    // The editor's own bytes, not a copy: nothing changes them before the write is done.
    const platform::Draft draft{m_editor.rawTextInPlace(), now};
    const platform::Result<void> fits = fitsInADraft();
    const platform::Result<void> result =
        !fits     ? fits
        : dirty() ? platform::writeDraft(files(), draft)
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
        // From the draft's first bytes only (a character cut at their end is dropped).
        if (older.size == 0 || older.size > m_store.maxSize())
            continue;
        const QString text = QStringDecoder(QStringDecoder::Utf8).decode(older.start);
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
