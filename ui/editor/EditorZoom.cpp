#include "EditorZoom.h"

#include "platform/ScintillaEditor.h"
#include "platform/Settings.h"

#include <QShortcut>

void addEditorZoom(platform::ScintillaEditor &editor, QWidget &window)
{
    editor.setZoom(platform::settings::editorZoom().get());
    // Every change is kept, also one by Scintilla's own keys (Ctrl with the keypad's + - /).
    QObject::connect(&editor, &platform::ScintillaEditor::zoomChanged, &window,
                     [](int points) { platform::settings::editorZoom().set(points); });

    const struct
    {
        QList<QKeySequence> keys;
        int (*zoomFrom)(int);
    } zoomKeys[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
         [](int zoom) { return zoom + 1; }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [](int zoom) { return zoom - 1; }},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, [](int) { return 0; }},
    };
    for (const auto &k : zoomKeys) {
        auto *shortcut = new QShortcut(&window);
        shortcut->setKeys(k.keys);
        QObject::connect(
            shortcut, &QShortcut::activated, &editor,
            [&editor, zoomFrom = k.zoomFrom] { editor.setZoom(zoomFrom(editor.zoom())); });
    }
}
