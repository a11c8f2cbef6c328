/*
 * Reads and writes the forum profile through the platform settings, storing the encoding by name
 * and the software always as DiscuzX.
 */
#include "ForumSettings.h"

#include "platform/Settings.h"

namespace {

const QString Gbk = QStringLiteral("GBK");
const QString Utf8 = QStringLiteral("UTF-8");
const QString DiscuzX = QStringLiteral("DiscuzX");

} // namespace

ForumProfile savedForumProfile()
{
    namespace settings = platform::settings;
    ForumProfile profile;
    profile.maxBytes = settings::forumMaxBytes().get();
    // Any stored name other than exactly "UTF-8" reads as GBK.
    profile.encoding = settings::forumEncoding().get() == Utf8 ? ForumProfile::Encoding::Utf8
                                                               : ForumProfile::Encoding::Gbk;
    // The stored software value is not read, so every profile comes back as DiscuzX.
    profile.software = ForumSoftware::DiscuzX;
    return profile;
}

void saveForumProfile(const ForumProfile &profile)
{
    namespace settings = platform::settings;
    settings::forumMaxBytes().set(profile.maxBytes);
    settings::forumEncoding().set(profile.encoding == ForumProfile::Encoding::Utf8 ? Utf8 : Gbk);
    settings::forumSoftware().set(DiscuzX);
}
