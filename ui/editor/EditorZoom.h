#pragma once

class Commands;

namespace platform {
class ScintillaEditor;
}

// Zoom of the editor's text: the zoom commands (Ctrl+= and Ctrl++ enlarge it, Ctrl+- shrinks
// it and Ctrl+0 sets it back, wherever the focus is in the main window); Ctrl+wheel over the
// text zooms too. The zoom is remembered in the settings and back at the next start.
void addEditorZoom(platform::ScintillaEditor &editor, Commands &commands);
