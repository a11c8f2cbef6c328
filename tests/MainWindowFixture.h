#pragma once

#include "FakeFolderDialog.h"
#include "FakeMessageBoxes.h"
#include "FakeOpenDialog.h"
#include "FakeSaveDialog.h"
#include "FakeShellOpener.h"
#include "TemporaryHome.h"
#include "platform/ScintillaEditor.h"
#include "ui/windows/MainWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <memory>
#include <optional>

// A MainWindow on fake services in a temporary home: what most window tests start from.
class MainWindowFixture
{
public:
    // Renewed for each window that open() makes: a window would restore the draft that the
    // one before it left.
    std::optional<TemporaryHome> home{std::in_place};
    FakeMessageBoxes messageBoxes;
    FakeSaveDialog saveDialog;
    FakeShellOpener shellOpener;
    FakeOpenDialog openDialog;
    FakeFolderDialog folderDialog;
    std::unique_ptr<MainWindow> window;

    Services services()
    {
        return Services{messageBoxes, saveDialog, shellOpener, openDialog, &folderDialog};
    }
    // Where a window starts its work: the work folder when one was entered, else the test's
    // current directory.
    QString startFolder() const { return workFolder ? workFolder->path() : QDir::currentPath(); }

    // A fresh window, shown (and active, when asked: the offscreen platform activates
    // windows), with an empty clipboard and no message shown yet.
    bool open(bool waitActive = true)
    {
        messageBoxes.shown.clear();
        openDialog = FakeOpenDialog();
        window.reset();
        home.emplace();
        window = std::make_unique<MainWindow>(services(), startFolder());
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

    // Makes a fresh temporary folder the window's work folder, where saves and the preview's
    // page go (also for the windows open() makes later); removed by leaveWorkFolder() or at
    // the end.
    bool enterWorkFolder()
    {
        workFolder = std::make_unique<QTemporaryDir>();
        if (!workFolder->isValid())
            return false;
        return !window || window->workFolder().moveTo(workFolder->path());
    }
    void leaveWorkFolder() { workFolder.reset(); }
    QString workPath(const QString &name = QString()) const
    {
        return name.isEmpty() ? workFolder->path() : QDir(workFolder->path()).filePath(name);
    }
    ~MainWindowFixture() { leaveWorkFolder(); }

    std::unique_ptr<QTemporaryDir> workFolder;

    platform::ScintillaEditor &editor() const { return window->editor(); }
    QWidget *control(const char *designName) const
    {
        return window->control(QString::fromUtf8(designName));
    }
};
