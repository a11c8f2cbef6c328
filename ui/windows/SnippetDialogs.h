#pragma once

#include "snippets/SnippetFields.h"

#include <QDialog>
#include <QList>
#include <QMap>

class QLabel;
class QLineEdit;

// The small dialog that asks for a snippet's name (存为片段, 重命名): Enter takes the name
// when the library can take it, else the reason shows under the box and the dialog stays;
// Esc cancels.
class SnippetNameDialog : public QDialog
{
    Q_OBJECT

public:
    SnippetNameDialog(const QString &title, const QString &initialName, QWidget *parent);

    QString name() const;
    void accept() override;

private:
    QLineEdit *m_name = nullptr;
    QLabel *m_problem = nullptr;
};

// Asks for the values of a snippet's fields in one dialog: one box per field (字段1, 字段2,
// ...), defaults filled in, Tab from one to the next; Enter inserts, Esc inserts nothing.
class SnippetFieldsDialog : public QDialog
{
    Q_OBJECT

public:
    SnippetFieldsDialog(const QString &snippetName, const QList<SnippetField> &fields,
                        QWidget *parent);

    QMap<QString, QString> values() const;

private:
    QList<SnippetField> m_fields;
    QList<QLineEdit *> m_boxes;
};
