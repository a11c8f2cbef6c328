/*
 * Serves the library's snippets to list views: SnippetListModel reads each row straight from the
 * shared SnippetLibrary when asked, and SnippetFilterModel over it keeps only the rows the library
 * says match the current words; since both only hold a reference, reset must follow any change to
 * the library.
 */
#include "SnippetListModel.h"

#include "document/SnippetLibrary.h"

#include <QColor>

SnippetListModel::SnippetListModel(SnippetLibrary &library, QObject *parent)
    : QAbstractListModel(parent), m_library(library)
{
}

int SnippetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_library.entries().size());
}

QVariant SnippetListModel::data(const QModelIndex &index, int role) const
{
    // A stale row past the library's end yields nothing rather than indexing out of range.
    if (!index.isValid() || index.row() >= m_library.entries().size())
        return {};
    const SnippetEntry &e = m_library.entries()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return e.usable() ? e.name : QStringLiteral("%1（无法使用）").arg(e.name);
    case Qt::ToolTipRole:
        return e.usable() ? QVariant() : QVariant(e.problem);
    case Qt::ForegroundRole:
        return e.usable() ? QVariant() : QVariant(QColor(0xb0, 0x00, 0x00));
    case NameRole:
        return e.name;
    default:
        return {};
    }
}

void SnippetListModel::reset()
{
    // Nothing changes between begin and end; the pair just makes views re-ask every row.
    beginResetModel();
    endResetModel();
}

void SnippetListModel::rowChanged(int row)
{
    emit dataChanged(index(row), index(row));
}

SnippetFilterModel::SnippetFilterModel(SnippetLibrary &library, QObject *parent)
    : QSortFilterProxyModel(parent), m_library(library)
{
}

void SnippetFilterModel::setWords(const QString &words)
{
    // Unchanged words return early, since refiltering can read snippet texts again.
    if (words == m_words)
        return;
    m_words = words;
    invalidateRowsFilter();
}

bool SnippetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return m_words.isEmpty() || m_library.matches(sourceRow, m_words);
}
