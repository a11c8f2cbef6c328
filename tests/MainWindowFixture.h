#pragma once

#include "FakeMessageBoxes.h"
#include "FakeSaveDialog.h"
#include "FakeShellOpener.h"
#include "platform/ScintillaEditor.h"
#include "ui/windows/MainWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Points HOME and the XDG folders where the program keeps drafts and settings at a folder
// of its own for as long as it lives, so no test sees another test's files or the
// developer's own.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        for (const char *name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            const QString path = m_dir.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(path);
            qputenv(name, QFile::encodeName(path));
        }
    }
    ~TemporaryHome()
    {
        for (const Saved &s : m_saved)
            s.wasSet ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }
    QString path() const { return m_dir.path(); }

private:
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QTemporaryDir m_dir;
    QList<Saved> m_saved;
};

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
