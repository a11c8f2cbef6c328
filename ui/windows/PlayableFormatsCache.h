#pragma once

#include "check/PlayableFormats.h"

namespace platform {
class BrowserView;
}

// What the preview's browser can play, kept in the settings under the Qt version that
// answered, since another Qt WebEngine may play other formats. Asking needs a browser, and
// nothing may start one before the first preview, so the answers come from the first
// preview; until then they are empty.
PlayableFormats cachedPlayableFormats();

// Asks the browser about every type the check knows, unless the settings hold all the
// answers already, and keeps the answers.
void askPlayableFormats(platform::BrowserView &browser);
