/*
 * Adds switches to QTWEBENGINE_CHROMIUM_FLAGS for as long as the object lives, and puts the
 * variable back as it was when the object is destroyed. The constructor starts from the switches
 * already in the variable or, when it is unset, from the command-line arguments after
 * --webEngineArgs. Each added switch is merged by comma into a list switch of the same name, or
 * otherwise appended. The whole set is then quoted and written back.
 */
#include "ChromiumSwitches.h"

#include <QCoreApplication>

namespace {

constexpr char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// Split at blanks outside double quotes, the quotes dropped, as Qt WebEngine reads the variable.
QStringList splitFlags(const QString &flags)
{
    QStringList parts;
    QString part;
    // any marks a part begun, so "" gives an empty part while runs of blanks give none: --a="x y"
    // --b splits into --a=x y and --b.
    bool quoted = false, any = false;
    for (const QChar c : flags) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any)
                parts << part;
            part.clear();
            any = false;
        } else {
            part += c;
            any = true;
        }
    }
    if (any)
        parts << part;
    return parts;
}

QString joinFlags(const QStringList &switches)
{
    QStringList quoted;
    for (const QString &s : switches) {
        const qsizetype equals = s.indexOf(QLatin1Char('='));
        // A switch containing a space is quoted after its '=', so that it reads back as one part:
        // --x=a b becomes --x="a b".
        if (!s.contains(QLatin1Char(' ')))
            quoted << s;
        else if (equals > 0)
            quoted << s.left(equals + 1) + QLatin1Char('"') + s.mid(equals + 1) + QLatin1Char('"');
        else
            quoted << QLatin1Char('"') + s + QLatin1Char('"');
    }
    return quoted.join(QLatin1Char(' '));
}

bool isListSwitch(const QString &name)
{
    return name == QLatin1String("--enable-features") ||
           name == QLatin1String("--ip-address-space-overrides");
}

} // namespace

ChromiumSwitches::ChromiumSwitches(const QStringList &switches)
    : m_wasSet(qEnvironmentVariableIsSet(FlagsVariable)), m_previous(qgetenv(FlagsVariable))
{
    QStringList all;
    if (m_wasSet) {
        all = splitFlags(qEnvironmentVariable(FlagsVariable));
    } else {
        const QStringList arguments = QCoreApplication::arguments();
        const qsizetype marker = arguments.indexOf(QLatin1String("--webEngineArgs"));
        if (marker >= 0)
            all = arguments.mid(marker + 1);
    }
    for (const QString &added : switches) {
        const QString name = added.section(QLatin1Char('='), 0, 0);
        const QString value = added.section(QLatin1Char('='), 1);
        bool joined = false;
        if (isListSwitch(name)) {
            for (QString &given : all) {
                // Every given switch with this name takes the value, so --enable-features=A plus
                // an added --enable-features=B gives --enable-features=A,B.
                if (given.section(QLatin1Char('='), 0, 0) == name) {
                    given += QLatin1Char(',') + value;
                    joined = true;
                }
            }
        }
        if (!joined)
            all << added;
    }
    qputenv(FlagsVariable, joinFlags(all).toLocal8Bit());
}

ChromiumSwitches::~ChromiumSwitches()
{
    // A variable that was unset before is unset again, not left empty.
    if (m_wasSet)
        qputenv(FlagsVariable, m_previous);
    else
        qunsetenv(FlagsVariable);
}
