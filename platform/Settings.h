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

// The program's settings: $XDG_CONFIG_HOME/ostrelhtml/OstrelHTML.conf, the file that
// prepareApplication's names give QSettings, named here too so that tests, which start no
// program, use the same file whatever the executable is called.
// QSettings opens its file (and its lock file) blocking and reads it whole: a FIFO there
// would hang the start, a device swell it. When the file or its lock is anything but a
// regular file or missing, the settings are neither read nor kept, and stderr says so once.
class ProgramSettings : public QSettings
{
public:
    ProgramSettings();
};

// The settings file, and whether QSettings may open it.
QString programSettingsFile();
bool programSettingsFileUsable();

// One setting, declared once with its key, its type and its default.
template <typename T> class SettingValue
{
public:
    SettingValue(QString key, T defaultValue = T())
        : m_key(std::move(key)), m_default(std::move(defaultValue))
    {
    }

    QString key() const { return m_key; }
    T defaultValue() const { return m_default; }
    // The stored value, or the default when none is stored.
    T get() const { return stored().value_or(m_default); }
    // The stored value only.
    std::optional<T> stored() const
    {
        const QVariant value = ProgramSettings().value(m_key);
        if (!value.isValid())
            return std::nullopt;
        return value.value<T>();
    }
    void set(const T &value) const { ProgramSettings().setValue(m_key, value); }

private:
    QString m_key;
    T m_default;
};

// Every setting of the program.
namespace settings {

// HTML colouring in the code editor; off unless chosen.
inline SettingValue<bool> htmlColouring()
{
    return {QStringLiteral("editor/htmlColouring"), false};
}

// The zoom of the editor's text in points (Ctrl+= / Ctrl+- / Ctrl+0, Ctrl+wheel).
inline SettingValue<int> editorZoom()
{
    return {QStringLiteral("editor/zoom"), 0};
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
    return {QStringLiteral("forum/maxBytes"), 10000};
}
inline SettingValue<QString> forumEncoding()
{
    return {QStringLiteral("forum/encoding"), QStringLiteral("GBK")};
}
inline SettingValue<QString> forumSoftware()
{
    return {QStringLiteral("forum/software"), QStringLiteral("DiscuzX")};
}

// Where a tool window (查找, 我的片段, 跟随预览, ...) was last, by its name: its frame's top
// left corner and its size; none until it has been closed once.
inline SettingValue<QRect> toolWindowPlace(const QString &window)
{
    return {QStringLiteral("toolWindows/%1").arg(window)};
}

} // namespace settings
} // namespace platform
