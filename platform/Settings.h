#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// The program's settings: $XDG_CONFIG_HOME/ostrelhtml/OstrelHTML.conf, the file that
// prepareApplication's names give QSettings, named here too so that tests, which start no
// program, use the same file whatever the executable is called.
class ProgramSettings : public QSettings
{
public:
    ProgramSettings() : QSettings(QStringLiteral("ostrelhtml"), QStringLiteral("OstrelHTML")) {}
};

// One setting, declared once with its key, its type and its default.
template <typename T> class SettingValue
{
public:
    SettingValue(QString key, T defaultValue = T())
        : m_key(std::move(key)), m_default(std::move(defaultValue))
    {
    }

    QString key() const { return m_key; }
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

// Where the follow preview window was and how large, as QWidget::saveGeometry() keeps it;
// none until it has been closed once.
inline SettingValue<QByteArray> followPreviewGeometry()
{
    return {QStringLiteral("followPreview/geometry"), QByteArray()};
}

} // namespace settings
} // namespace platform
