#pragma once

#include "document/DraftKeeper.h"

#include <QDialog>

class QListWidget;

// 恢复草稿: the older drafts, the newest first, each with its time, first line and size.
// Enter or a double-click opens the chosen one, Esc closes the window.
class DraftListWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DraftListWindow(const QList<DraftKeeper::Offered> &drafts, QWidget *parent = nullptr);

    // The row chosen once the window was accepted; -1 before.
    int chosen() const { return m_chosen; }

    // One row's text.
    static QString describe(const DraftKeeper::Offered &draft);

private:
    void choose();

    QListWidget *m_list = nullptr;
    int m_chosen = -1;
};
