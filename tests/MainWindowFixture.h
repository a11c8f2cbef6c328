#pragma once

#include "FakeMessageBoxes.h"
#include "FakeSaveDialog.h"
#include "FakeShellOpener.h"
#include "TemporaryHome.h"
#include "platform/ScintillaEditor.h"
#include "ui/windows/MainWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <memory>

// A MainWindow on fake services in a temporary home: what most window tests start from.
class MainWindowFixture
{
public:
    TemporaryHome home;
    FakeMessageBoxes messageBoxes;
    FakeSaveDialog saveDialog;
    FakeShellOpener shellOpener;
    std::unique_ptr<MainWindow> window;

    Services services() { return Services{messageBoxes, saveDialog, shellOpener}; }

    // A fresh window, shown (and active, when asked: the offscreen platform activates
    // windows), with an empty clipboard and no message shown yet.
    bool open(bool waitActive = true)
    {
        messageBoxes.shown.clear();
        window = std::make_unique<MainWindow>(services());
        saveDialog.capturedTextBox = &window->capturedTextBox();
        window->show();
        if (waitActive) {
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window.get()))
                return false;
        } else if (!QTest::qWaitForWindowExposed(window.get())) {
            return false;
        }
        QGuiApplication::clipboard()->clear();
        return true;
    }
    void close() { window.reset(); }

    platform::ScintillaEditor &editor() const { return window->editor(); }
    QWidget *control(const char *designName) const
    {
        return window->control(QString::fromUtf8(designName));
    }
};
