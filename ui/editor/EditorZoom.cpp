/*
 * Restores the saved zoom, stores every zoom change through zoomChanged, and binds the three zoom
 * commands through a table. In that table, each entry maps the current zoom to the new one.
 */
#include "EditorZoom.h"

#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"
#include "ui/design/Commands.h"

void addEditorZoom(platform::ScintillaEditor &editor, Commands &commands)
{
    editor.setZoom(platform::settings::editorZoom().get());
    // Every change is kept, also one by Scintilla's own keys (Ctrl with the keypad's + - /).
    QObject::connect(&editor, &platform::ScintillaEditor::zoomChanged, &commands,
                     [](int points) { platform::settings::editorZoom().set(points); });

    // Reset ignores its argument and returns 0, whatever the zoom is.
    const struct
    {
        Command command;
        int (*zoomFrom)(int);
    } zooms[] = {
        {Command::ZoomIn, [](int zoom) { return zoom + 1; }},
        {Command::ZoomOut, [](int zoom) { return zoom - 1; }},
        {Command::ZoomReset, [](int) { return 0; }},
    };
    // Each command reads editor.zoom() when it runs, so the steps are relative: at zoom 2, ZoomIn
    // sets 3 and ZoomOut sets 1.
    for (const auto &z : zooms)
        commands.on(z.command, &editor,
                    [&editor, zoomFrom = z.zoomFrom] { editor.setZoom(zoomFrom(editor.zoom())); });
}
