#pragma once

#include "check/ForumProfile.h"

// The forum profile as 论坛设置 keeps it in the settings. A stored value this program would not
// write (a negative limit, an unknown encoding or software) reads as the default.
ForumProfile savedForumProfile();
void saveForumProfile(const ForumProfile &profile);
