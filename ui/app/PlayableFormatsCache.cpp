/*
 * Keeps the browser's answers about which media types it can play in program settings, in one
 * group per Qt version, so a different Qt version reads its own group and asks again.
 */
#include "PlayableFormatsCache.h"

#include "platform/Settings.h"
#include "platform/BrowserModule.h"

#include <QStringList>

namespace {

QString settingsGroup()
{
    return QStringLiteral("playableFormats/Qt-%1").arg(QLatin1String(qVersion()));
}

} // namespace

PlayableFormats cachedPlayableFormats()
{
    ProgramSettings settings;
    settings.beginGroup(settingsGroup());
    PlayableFormats formats;
    for (const QByteArray &type : PlayableFormats::askedTypes()) {
        // A type with no stored answer is left unset.
        const QVariant answer = settings.value(QString::fromLatin1(type));
        if (answer.isValid())
            formats.setAnswer(type, answer.toBool());
    }
    return formats;
}

void askPlayableFormats(platform::BrowserView &browser)
{
    // The browser is asked only when some type has no stored answer, and then every type is asked
    // again.
    if (cachedPlayableFormats().knowsAll())
        return;
    QStringList types;
    for (const QByteArray &type : PlayableFormats::askedTypes())
        types << QString::fromLatin1(type);
    // The answers are stored in the callback, and a non-empty answer string counts as playable.
    browser.canPlayTypes(types, [](const QVariantMap &answers) {
        ProgramSettings settings;
        settings.beginGroup(settingsGroup());
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            settings.setValue(it.key(), !it.value().toString().isEmpty());
    });
}
