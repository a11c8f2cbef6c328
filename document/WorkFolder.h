#pragma once

#include <QString>

// The folder the user works in: where the save and open dialogs start and where the preview
// writes its page, so that the page's relative addresses lead where the saved page's would.
// A save or an opened file moves it to that file's folder. The owner chooses where it starts;
// the process's current directory plays no part.
class WorkFolder
{
public:
    explicit WorkFolder(const QString &path) { moveTo(path); }

    // Native separators. Empty when the folder is gone (deleted while in use), so that nothing
    // is written to a folder of the same name made later, nor to "/temp.htm".
    QString path() const;
    // Moves to an existing folder; anything else leaves the work folder where it was.
    bool moveTo(const QString &path);

private:
    QString m_path;
};
