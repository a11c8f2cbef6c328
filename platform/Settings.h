#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace platform {

// The program's settings: $XDG_CONFIG_HOME/ostrelhtml/OstrelHTML.conf, named here so that
// tests, which start no program, use the same file whatever the executable is called.
// One object for the program's life (made at the first use), so a read is a look-up, not a
// file opened and parsed again.
// QSettings opens its file (and its lock file) blocking and reads it whole: a FIFO there
// would hang the start, a device or a huge file swell it. So when the object is made and the
// file or its lock is anything but a regular file of at most MaxSettingsFileSize bytes or
// missing, the settings are neither read nor kept in this run, and stderr says so once.
// Only this one file is read: none of QSettings' fallbacks beside it, which nobody checks.
class ProgramSettings : public QSettings
{
public:
    static constexpr qint64 MaxSettingsFileSize = 1 << 20;

private:
    explicit ProgramSettings(const QString &file);
    explicit ProgramSettings(Format notKept);
    friend ProgramSettings &programSettings();
    friend void reopenProgramSettings();
};

// The settings object; made, and its file looked at, at the first call.
ProgramSettings &programSettings();
// Lets the object go (it writes what it has not written yet), so that the next use opens the
// file anew and looks at it again: for tests that change the file or its folder.
void reopenProgramSettings();

// The settings file, and whether QSettings may open it.
QString programSettingsFile();
bool programSettingsFileUsable();

// One setting, declared once with its key, its type, its default and what values it takes. A
// stored value of another type, or one the check refuses, counts as none stored.
template <typename T> class SettingValue
{
public:
    using Check = bool (*)(const T &);

    SettingValue(QString key, T defaultValue = T(), Check check = nullptr)
        : m_key(std::move(key)), m_default(std::move(defaultValue)), m_check(check)
    {
    }

    QString key() const { return m_key; }
    T defaultValue() const { return m_default; }
    // The stored value, or the default when none (or none it takes) is stored.
    T get() const { return stored().value_or(m_default); }
    // The stored value only.
    std::optional<T> stored() const
    {
        QVariant value = programSettings().value(m_key);
        if (!value.isValid() || !value.convert(QMetaType::fromType<T>()))
            return std::nullopt;
        T typed = value.value<T>();
        if (m_check && !m_check(typed))
            return std::nullopt;
        return typed;
    }
    void set(const T &value) const { programSettings().setValue(m_key, value); }

private:
    QString m_key;
    T m_default;
    Check m_check;
};

// Every setting of the program.
namespace settings {

// HTML colouring in the code editor; off unless chosen.
inline SettingValue<bool> htmlColouring()
{
    return {QStringLiteral("editor/htmlColouring"), false};
}

// The zoom of the editor's text in points (Ctrl+= / Ctrl+- / Ctrl+0, Ctrl+wheel).
// Scintilla's own zoom keys go from -10 to +20 points.
inline SettingValue<int> editorZoom()
{
    return {QStringLiteral("editor/zoom"), 0,
            [](const int &points) { return points >= -10 && points <= 20; }};
}

// The last searches of the find window, newest first.
inline SettingValue<QStringList> findHistory()
{
    return {QStringLiteral("find/history")};
}

// The answers of the preview's browser about media types, kept under the Qt version that
// answered, since another Qt WebEngine may play other formats.
inline QString playableFormatsGroup()
{
    return QStringLiteral("playableFormats/Qt-%1").arg(QLatin1String(qVersion()));
}
// Whether the browser plays one media type (a MIME type with codecs); no answer until the
// first preview asked.
inline SettingValue<bool> playableFormat(const QByteArray &type)
{
    return {playableFormatsGroup() + QLatin1Char('/') + QString::fromLatin1(type), false};
}

// The forum a post is written for (论坛设置): the longest post it takes in bytes of its own
// character set, 0 for no limit; that character set, "GBK" or "UTF-8"; and the software that
// rewrites the post, "DiscuzX" (Discuz! X, the only one known so far).
inline SettingValue<int> forumMaxBytes()
{
    return {QStringLiteral("forum/maxBytes"), 10000, [](const int &bytes) { return bytes >= 0; }};
}
inline SettingValue<QString> forumEncoding()
{
    return {QStringLiteral("forum/encoding"), QStringLiteral("GBK"), [](const QString &name) {
                return name == QLatin1String("GBK") || name == QLatin1String("UTF-8");
            }};
}
inline SettingValue<QString> forumSoftware()
{
    return {QStringLiteral("forum/software"), QStringLiteral("DiscuzX"),
            [](const QString &name) { return name == QLatin1String("DiscuzX"); }};
}

// Where a tool window (查找, 我的片段, 跟随预览, ...) was last, by its name: its frame's top
// left corner and its size; none until it has been closed once.
inline SettingValue<QRect> toolWindowPlace(const QString &window)
{
    return {QStringLiteral("toolWindows/%1").arg(window)};
}

} // namespace settings
} // namespace platform
