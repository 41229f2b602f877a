#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for xdg-open in a temporary folder: records the arguments of each run and exits
// with the status it was made with. One that holds runs until release() lets a test see an
// opener that is still running.
class FakeOpenerScript {
public:
    explicit FakeOpenerScript(int exitStatus, bool holdUntilReleased = false)
    {
        const QString dir = m_dir.path();
        // The wait also ends when the folder is gone, so a failed test leaves nothing running.
        const QString hold = holdUntilReleased
            ? QStringLiteral("while [ -d '%1' ] && [ ! -e '%1/release' ]; do sleep 0.05; done\n").arg(dir)
            : QString();
        QFile script(program());
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '%1/runs'\n%2exit %3\n")
                         .arg(dir, hold)
                         .arg(exitStatus)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~FakeOpenerScript() { release(); }

    QString program() const { return m_dir.filePath(QStringLiteral("opener")); }

    void release()
    {
        QFile flag(m_dir.filePath(QStringLiteral("release")));
        if (!flag.open(QIODevice::WriteOnly))
            qWarning("cannot release the opener script");
    }

    // The arguments of each run so far.
    QList<QStringList> runs() const
    {
        QFile record(m_dir.filePath(QStringLiteral("runs")));
        QList<QStringList> runs;
        if (!record.open(QIODevice::ReadOnly))
            return runs;
        const QStringList lines = QString::fromUtf8(record.readAll()).split(u'\n');
        for (qsizetype i = 0; i + 1 < lines.size();) {
            const int count = lines[i].toInt();
            runs.append(lines.mid(i + 1, count));
            i += count + 1;
        }
        return runs;
    }

private:
    QTemporaryDir m_dir;
};
