#!/usr/bin/env python3
"""Walks the AT-SPI tree of one process's windows as a screen reader sees it and prints it as
JSON: one entry per object with its role, name, states, key binding and, for text, its text,
caret and selection. Usage: atspi_walk.py PID"""
import json
import sys
import time

import pyatspi


def find_application(pid, wait_seconds=20):
    deadline = time.monotonic() + wait_seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def describe(obj, path):
    states = obj.getState()
    entry = {
        "path": path,
        "role": obj.getRoleName(),
        "name": obj.name or "",
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "showing": states.contains(pyatspi.STATE_SHOWING),
    }
    try:
        action = obj.queryAction()
        entry["keys"] = [action.getKeyBinding(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        text = obj.queryText()
        entry["text"] = text.getText(0, -1)
        entry["caret"] = text.caretOffset
        entry["selections"] = [list(text.getSelection(i)[:2]) for i in range(text.getNSelections())]
    except NotImplementedError:
        pass
    return entry


def walk(obj, path, out, depth=0):
    out.append(describe(obj, path))
    if depth > 12:
        return
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            walk(child, path + "/" + str(i), out, depth + 1)


def main():
    app = find_application(int(sys.argv[1]))
    if app is None:
        print(json.dumps({"error": "application not found on the accessibility bus"}))
        return 1
    out = []
    for i in range(app.childCount):
        walk(app.getChildAtIndex(i), str(i), out)
    print(json.dumps({"objects": out}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
