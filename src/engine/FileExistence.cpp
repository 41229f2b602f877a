#include "engine/FileExistence.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool existsByStat(const QByteArray& path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0;
}

// The names in a folder that a listing settles (regular files, folders and the like), and
// those it cannot (links and entries of unknown type), which are asked one by one. False
// when the folder cannot be read.
bool listFolder(const QByteArray& folder, QSet<QByteArray>& settled, QSet<QByteArray>& unsettled)
{
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            unsettled.insert(name);
        else
            settled.insert(name);
    }
    ::closedir(dir);
    return true;
}

} // namespace

std::vector<bool> FileExistence::check(const QStringList& paths)
{
    std::vector<bool> answers(size_t(paths.size()), false);
    QHash<QString, QList<qsizetype>> byFolder;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0 || slash == path.size() - 1) {
            answers[size_t(i)] = existsByStat(QFile::encodeName(path));
            continue;
        }
        byFolder[path.left(slash)].append(i);
    }

    for (auto group = byFolder.cbegin(); group != byFolder.cend(); ++group) {
        const QList<qsizetype>& members = group.value();
        QSet<QByteArray> settled;
        QSet<QByteArray> unsettled;
        const bool listed = members.size() >= listingThreshold
            && listFolder(QFile::encodeName(group.key()), settled, unsettled);
        for (const qsizetype i : members) {
            const QString& path = paths.at(i);
            if (!listed) {
                answers[size_t(i)] = existsByStat(QFile::encodeName(path));
                continue;
            }
            const QByteArray name = QFile::encodeName(path.mid(group.key().size() + 1));
            if (settled.contains(name))
                answers[size_t(i)] = true;
            else if (unsettled.contains(name))
                answers[size_t(i)] = existsByStat(QFile::encodeName(path));
            // Else the folder was read and holds no such name.
        }
    }
    return answers;
}
