#pragma once

#include <QList>
#include <QMap>
#include <QString>

// Fields in the member's own snippets: "${名称}" or "${名称:默认值}" stand for a value asked
// for when the snippet is inserted. A name is one or more characters other than ':', '{',
// '}', '$' and line ends; a default runs to the first '}' and holds no line end. Anything
// else that starts with '$' is text: "$5", "${", "${}" and "${a" stay as they are.
// "$${" is a literal "${" that is never a field (so "$${a}" gives "${a}").

struct SnippetField
{
    QString name;
    QString defaultValue; // that of the first place that gives one
};

// The most fields one 填写片段 dialog asks for: a snippet with more is a generated text or a
// bomb, not a form, and goes in as it stands.
constexpr qsizetype MaxAskedFields = 100;

// Each field once, in the order of its first place in the text; with `most` given, no more
// than that many (the first ones).
QList<SnippetField> snippetFields(const QString &text, qsizetype most = -1);

// The text with every field replaced by its value (a name missing from `values` takes its
// default) and "$${" by "${". Values go in as given, nothing escaped.
QString fillSnippetFields(const QString &text, const QMap<QString, QString> &values);
