#include "SnippetFields.h"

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

// The field that starts at `at` ("${"), if one does.
FieldAt fieldAt(const QString &text, qsizetype at)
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
    const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
    if (close < 0)
        return f;
    const QString value = text.mid(i + 1, close - i - 1);
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return f;
    f.end = close + 1;
    f.name = name;
    f.defaultValue = value;
    f.hasDefault = true;
    return f;
}

// Walks the text once: `onText` gets the plain runs, `onField` each field.
template <typename OnText, typename OnField>
void walk(const QString &text, OnText onText, OnField onField)
{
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
            const FieldAt f = fieldAt(text, dollar);
            if (f.end > 0) {
                onText(QStringView(text).mid(plainFrom, dollar - plainFrom));
                onField(f);
                i = plainFrom = f.end;
                continue;
            }
        }
        i = dollar + 1;
    }
    onText(QStringView(text).mid(plainFrom));
}

} // namespace

QList<SnippetField> snippetFields(const QString &text)
{
    QList<SnippetField> fields;
    walk(
        text, [](QStringView) {},
        [&](const FieldAt &f) {
            for (SnippetField &known : fields) {
                if (known.name == f.name) {
                    if (known.defaultValue.isEmpty() && f.hasDefault)
                        known.defaultValue = f.defaultValue;
                    return;
                }
            }
            fields.append({f.name, f.defaultValue});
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
        [&](const FieldAt &f) { out += filled.value(f.name); });
    return out;
}
