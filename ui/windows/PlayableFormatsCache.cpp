/*
 * Reads the browser's playable-format answers from the settings. When any answer is missing, it
 * asks the browser and stores the answers when they arrive through the callback, so they show up
 * only on a later call to `cachedPlayableFormats()`.
 */
#include "PlayableFormatsCache.h"

#include "platform/BrowserModule.h"
#include "platform/Settings.h"

#include <QStringList>

PlayableFormats cachedPlayableFormats()
{
    PlayableFormats formats;
    for (const QByteArray &type : PlayableFormats::askedTypes()) {
        // A type with no stored answer stays unanswered in `formats`, so `knowsAll()` then reports
        // false.
        if (const std::optional<bool> answer = platform::settings::playableFormat(type).stored())
            formats.setAnswer(type, *answer);
    }
    return formats;
}

void askPlayableFormats(platform::BrowserView &browser)
{
    // Any missing answer makes it ask again for every type, not just the missing ones.
    if (cachedPlayableFormats().knowsAll())
        return;
    QStringList types;
    for (const QByteArray &type : PlayableFormats::askedTypes())
        types << QString::fromLatin1(type);
    // An empty answer string is stored as not playable, and any other answer as playable.
    browser.canPlayTypes(types, [](const QVariantMap &answers) {
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            platform::settings::playableFormat(it.key().toLatin1())
                .set(!it.value().toString().isEmpty());
    });
}
