#include "SnippetFields.h"

#include <QHash>
#include <QRegularExpression>

namespace {

bool isNameCharacter(QChar c)
{
    return c != QLatin1Char(':') && c != QLatin1Char('{') && c != QLatin1Char('}') &&
           c != QLatin1Char('$') && c != QLatin1Char('\n') && c != QLatin1Char('\r');
}

struct FieldAt
{
    qsizetype end = -1; // after the closing '}'; -1: no field here
    QString name;
    QString defaultValue;
    bool hasDefault = false;
};

// The first of `what` at or after `from`, remembered in `found` (-1: not looked for yet, -2:
// none to the end), so that a text of many "${a:" is not searched to its end for each.
qsizetype nextOf(const QString &text, qsizetype from, qsizetype *found,
                 const QRegularExpression &what)
{
    if (*found == -2)
        return -1;
    if (*found == -1 || *found < from) {
        *found = text.indexOf(what, from);
        if (*found < 0) {
            *found = -2;
            return -1;
        }
    }
    return *found;
}

struct Looked
{
    qsizetype close = -1;
    qsizetype lineEnd = -1;
};

// The field that starts at `at` ("${"), if one does.
FieldAt fieldAt(const QString &text, qsizetype at, Looked *looked)
{
    FieldAt f;
    qsizetype i = at + 2;
    while (i < text.size() && isNameCharacter(text[i]))
        ++i;
    if (i == at + 2 || i >= text.size())
        return f;
    const QString name = text.mid(at + 2, i - at - 2);
    if (text[i] == QLatin1Char('}')) {
        f.end = i + 1;
        f.name = name;
        return f;
    }
    if (text[i] != QLatin1Char(':'))
        return f;
    static const QRegularExpression closing(QStringLiteral("\\}"));
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n]"));
    const qsizetype close = nextOf(text, i + 1, &looked->close, closing);
    if (close < 0)
        return f;
    const qsizetype end = nextOf(text, i + 1, &looked->lineEnd, lineEnd);
    if (end >= 0 && end < close)
        return f;
    const QStringView value = QStringView(text).mid(i + 1, close - i - 1);
    f.end = close + 1;
    f.name = name;
    f.defaultValue = value.toString();
    f.hasDefault = true;
    return f;
}

// Walks the text once: `onText` gets the plain runs, `onField` each field; a false from
// `onField` stops the walk.
template <typename OnText, typename OnField>
void walk(const QString &text, OnText onText, OnField onField)
{
    Looked looked;
    qsizetype plainFrom = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype dollar = text.indexOf(QLatin1Char('$'), i);
        if (dollar < 0)
            break;
        if (text.mid(dollar, 3) == QLatin1String("$${")) {
            onText(QStringView(text).mid(plainFrom, dollar - plainFrom));
            onText(QStringView(u"${"));
            i = plainFrom = dollar + 3;
            continue;
        }
        if (text.mid(dollar, 2) == QLatin1String("${")) {
            const FieldAt f = fieldAt(text, dollar, &looked);
            if (f.end > 0) {
                onText(QStringView(text).mid(plainFrom, dollar - plainFrom));
                if (!onField(f))
                    return;
                i = plainFrom = f.end;
                continue;
            }
        }
        i = dollar + 1;
    }
    onText(QStringView(text).mid(plainFrom));
}

} // namespace

QList<SnippetField> snippetFields(const QString &text, qsizetype most)
{
    QList<SnippetField> fields;
    QHash<QString, qsizetype> places; // name -> its place in `fields`
    walk(
        text, [](QStringView) {},
        [&](const FieldAt &f) {
            const auto known = places.constFind(f.name);
            if (known != places.cend()) {
                SnippetField &field = fields[*known];
                if (field.defaultValue.isEmpty() && f.hasDefault)
                    field.defaultValue = f.defaultValue;
                return true;
            }
            if (most >= 0 && fields.size() >= most)
                return false;
            places.insert(f.name, fields.size());
            fields.append({f.name, f.defaultValue});
            return true;
        });
    return fields;
}

QString fillSnippetFields(const QString &text, const QMap<QString, QString> &values)
{
    // Defaults come from the first place that gives one, wherever the name stands.
    QMap<QString, QString> filled;
    for (const SnippetField &f : snippetFields(text))
        filled.insert(f.name, values.value(f.name, f.defaultValue));
    QString out;
    out.reserve(text.size());
    walk(
        text, [&](QStringView run) { out += run; },
        [&](const FieldAt &f) {
            out += filled.value(f.name);
            return true;
        });
    return out;
}
