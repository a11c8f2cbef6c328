#pragma once

// The memory of the browser's helper processes, which a preview starts as children.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <fstream>
#include <string>

// The "Pss:" line of a process's smaps_rollup, in KiB; 0 when it cannot be read.
inline qint64 rollupPss(qint64 pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Pss:", 0) == 0)
            return std::stoll(line.substr(4));
    return 0;
}

// PSS in KiB of this process's descendants.
inline qint64 descendantsPss()
{
    QHash<qint64, qint64> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
        const QByteArray line = stat.readAll();
        parentOf.insert(pid, line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
    }
    const qint64 self = QCoreApplication::applicationPid();
    qint64 total = 0;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        qint64 up = it.value();
        for (int depth = 0; up > 1 && up != self && depth < 16; ++depth)
            up = parentOf.value(up, 0);
        if (up == self)
            total += rollupPss(it.key());
    }
    return total;
}

// PSS in KiB of this process and all its descendants.
inline qint64 processTreePss()
{
    return rollupPss(QCoreApplication::applicationPid()) + descendantsPss();
}
