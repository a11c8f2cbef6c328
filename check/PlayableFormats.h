#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

// Which media types the preview's browser can play, as it answered canPlayType(). Until it
// has been asked the answers are empty, and the format check says nothing.
class PlayableFormats
{
public:
    // The media types to ask about: every type that mediaTypeOf() can give.
    static const QList<QByteArray> &askedTypes();

    // The media type an address or a type attribute stands for: the type attribute's when
    // it is one of askedTypes(), else the type of the address's file extension; empty when
    // neither is a media type this check knows.
    static QByteArray mediaTypeOf(const QByteArray &address, const QByteArray &typeAttribute);

    // The file extension of an address in lower case ("mp3"), without query or fragment.
    static QByteArray extensionOf(const QByteArray &address);

    void setAnswer(const QByteArray &mediaType, bool playable)
    {
        m_answers.insert(mediaType, playable);
    }
    std::optional<bool> canPlay(const QByteArray &mediaType) const;
    bool isEmpty() const { return m_answers.isEmpty(); }
    bool knowsAll() const;

    bool operator==(const PlayableFormats &other) const { return m_answers == other.m_answers; }
    bool operator!=(const PlayableFormats &other) const { return !(*this == other); }

private:
    QHash<QByteArray, bool> m_answers;
};
