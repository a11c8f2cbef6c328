#pragma once

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

class SnippetLibrary;

// 我的片段's list: one row per snippet of the library, in its order, a snippet that cannot be
// used marked and its reason as the tooltip. Showing a row reads no file.
class SnippetListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int NameRole = Qt::UserRole;

    explicit SnippetListModel(SnippetLibrary &library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // After the library was read afresh or changed.
    void reset();
    // After the row's file was read and found unusable.
    void rowChanged(int row);

private:
    SnippetLibrary &m_library;
};

// The rows whose name or text holds the filter's words, ignoring case; every row for none.
// Only the texts of rows whose name does not match are read, one at a time.
class SnippetFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    SnippetFilterModel(SnippetLibrary &library, QObject *parent = nullptr);

    void setWords(const QString &words);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    SnippetLibrary &m_library;
    QString m_words;
};
