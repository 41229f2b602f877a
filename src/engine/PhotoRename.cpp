#include "engine/FullLibraryScanViewModel.h"

#include "engine/PhotoPaths.h"
#include "engine/SourceConnection.h"
#include "services/records/PhotoIdentifier.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using RenameError = FullLibraryScanViewModel::PhotoRenameError;

struct MoveOutcome {
    enum class Kind { moved, targetExists, failed };
    Kind kind = Kind::failed;
    QString message; // the system's words, for `failed`
};

bool isSameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat first {};
    struct stat second {};
    return ::lstat(a.constData(), &first) == 0 && ::lstat(b.constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

MoveOutcome failure(int error)
{
    return {MoveOutcome::Kind::failed, qt_error_string(error)};
}

// A move that never replaces another file. A plain rename(2) would silently overwrite a
// target that appeared after the existence test, or one that differs only in letter case.
MoveOutcome moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {MoveOutcome::Kind::moved, {}};
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        // File systems without the no-replace flag: a hard link refuses an existing name too.
        if (::link(source.constData(), target.constData()) == 0) {
            if (::unlink(source.constData()) == 0)
                return {MoveOutcome::Kind::moved, {}};
            error = errno;
            ::unlink(target.constData());
            return failure(error);
        }
        error = errno;
    }
    if (error != EEXIST)
        return failure(error);
    if (!isSameFile(source, target))
        return {MoveOutcome::Kind::targetExists, {}};
    // A change of letter case on a case-insensitive volume finds the file itself at the
    // target; replacing a file by itself loses nothing.
    if (::rename(source.constData(), target.constData()) == 0)
        return {MoveOutcome::Kind::moved, {}};
    return failure(errno);
}

bool hasInvalidCharacters(const QString& name)
{
    // NUL would cut the name short in the system call, leaving an identifier that names no file.
    return name.contains(u'/') || name.contains(u':') || name.contains(QChar(u'\0')) || name.startsWith(u'.');
}

} // namespace

QString FullLibraryScanViewModel::PhotoRenameError::localizedDescription() const
{
    switch (kind) {
    case Kind::failed:
        return QStringLiteral("Couldn't rename: ") + systemMessage;
    case Kind::notALocalFile:
        return QStringLiteral("Photos Library photos can't be renamed here. Only files in your folders can.");
    case Kind::emptyName:
        return QStringLiteral("Type a name first.");
    case Kind::invalidCharacters:
        return QStringLiteral("A name can't contain \u201C/\u201D or \u201C:\u201D or start with a dot.");
    case Kind::alreadyExists:
        return QStringLiteral("A file with that name already exists in this folder.");
    case Kind::notConnected:
        return QStringLiteral("Couldn't rename: %1, so the photo can't be reached. Its photos are kept; connect it "
                              "and try again.")
            .arg(SourceConnection::notConnected(systemMessage));
    }
    return {};
}

FullLibraryScanViewModel::PhotoRenameResult FullLibraryScanViewModel::renamePhoto(const QString& identifier,
                                                                                  const QString& newName)
{
    if (PhotoIdentifier::kind(identifier) != PhotoIdentifier::Kind::File)
        return RenameError{RenameError::Kind::notALocalFile, {}};
    const QString path = PhotoIdentifier::rest(identifier);
    QString name = newName.trimmed();
    if (name.isEmpty())
        return RenameError{RenameError::Kind::emptyName, {}};
    if (hasInvalidCharacters(name))
        return RenameError{RenameError::Kind::invalidCharacters, {}};

    // A name typed without an extension keeps the file's own, spelled as it was.
    const QStringView currentExtension = PhotoPaths::extension(path);
    if (PhotoPaths::extension(name).isEmpty() && !currentExtension.isEmpty()) {
        name += u'.';
        name += currentExtension;
    }

    const QString target = path.left(path.lastIndexOf(u'/') + 1) + name;
    if (target.normalized(QString::NormalizationForm_C) == path.normalized(QString::NormalizationForm_C))
        return identifier;
    // A change of letter case alone skips the test: on a case-insensitive volume the target
    // "exists" as the file itself. The move below still refuses a different file there.
    if (target.toLower() != path.toLower() && QFileInfo::exists(target))
        return RenameError{RenameError::Kind::alreadyExists, {}};

    const MoveOutcome moved = moveWithoutReplacing(path, target);
    switch (moved.kind) {
    case MoveOutcome::Kind::moved:
        break;
    case MoveOutcome::Kind::targetExists:
        return RenameError{RenameError::Kind::alreadyExists, {}};
    case MoveOutcome::Kind::failed:
        if (const auto drive = notConnectedDriveOf(identifier))
            return RenameError{RenameError::Kind::notConnected, *drive};
        return RenameError{RenameError::Kind::failed, moved.message};
    }

    const QString newIdentifier = PhotoIdentifier::forFile(target);
    applyRename(identifier, newIdentifier);
    return newIdentifier;
}

void FullLibraryScanViewModel::movePhotoRecord(const QString& oldIdentifier, const QString& newIdentifier,
                                               qint64& changes, QSet<QUuid>& touched)
{
    movePhotoRecords({{oldIdentifier, newIdentifier}}, changes, touched);
}

void FullLibraryScanViewModel::movePhotoRecords(const QHash<QString, QString>& moves, qint64& changes,
                                                QSet<QUuid>& touched)
{
    if (moves.isEmpty())
        return;
    const auto labelOf = [this](const QString& identifier) {
        const auto info = m_scanData.assetInfo.constFind(identifier);
        return info != m_scanData.assetInfo.cend() ? std::optional(info->sourceLabel) : std::nullopt;
    };
    // The faces analysed again are looked up by photo from rows cached at the first photo;
    // those rows name the old identifiers, so the new ones would find no stored face to pair.
    m_faceReanalysis.reset();
    // The faces each moved photo carries, as the tallies count them.
    QHash<QString, int> facesOf;
    QSet<QString> targets;
    for (auto it = moves.cbegin(); it != moves.cend(); ++it) {
        const QString& oldIdentifier = it.key();
        const QString& newIdentifier = it.value();
        targets.insert(newIdentifier);
        // The tallies forget both photos as they were and count the one that is left; the old
        // identifier keeps nothing.
        std::optional<QString> label = labelOf(oldIdentifier);
        int faces = m_sourceTallies.photoRemoved(oldIdentifier, label ? &*label : nullptr,
                                                 m_scanData.scannedAssetIDs.contains(oldIdentifier));
        label = labelOf(newIdentifier);
        faces += m_sourceTallies.photoRemoved(newIdentifier, label ? &*label : nullptr,
                                              m_scanData.scannedAssetIDs.contains(newIdentifier));
        facesOf.insert(newIdentifier, faces);

        m_scanData.scannedAssetIDs.remove(oldIdentifier);
        m_scanData.scannedAssetIDs.insert(newIdentifier);
        changes += 2;
        if (m_scanData.photosToAnalyseAgain.remove(oldIdentifier)) {
            m_scanData.photosToAnalyseAgain.insert(newIdentifier);
            changes += 2;
        }

        const std::optional<ScannedAssetInfo> info = m_scanData.assetInfo.contains(oldIdentifier)
            ? std::optional(m_scanData.assetInfo.take(oldIdentifier))
            : std::nullopt;
        ++changes;
        if (info) {
            m_scanData.assetInfo.insert(newIdentifier, *info);
            ++changes;
        }
    }

    // One pass over the faces and the people for all moves. The people on either photo of a
    // move: one on both now has one photo fewer.
    for (FaceRecord& face : m_scanData.faces) {
        if (const auto moved = moves.constFind(face.assetLocalIdentifier); moved != moves.cend()) {
            face.assetLocalIdentifier = *moved;
            touched.insert(face.personID);
            ++changes;
        } else if (targets.contains(face.assetLocalIdentifier)) {
            touched.insert(face.personID);
        }
    }
    for (PersonRecord& person : m_scanData.persons) {
        if (const auto moved = moves.constFind(person.representativeAssetID); moved != moves.cend()) {
            person.representativeAssetID = *moved;
            ++changes;
        }
    }
    for (const QString& newIdentifier : std::as_const(targets)) {
        const std::optional<QString> label = labelOf(newIdentifier);
        m_sourceTallies.factsChanged(newIdentifier, nullptr, label ? &*label : nullptr, true);
        m_sourceTallies.facesChanged(newIdentifier, label ? &*label : nullptr, facesOf.value(newIdentifier));
    }
}

void FullLibraryScanViewModel::applyRename(QString oldIdentifier, QString newIdentifier)
{
    qint64 changes = 0;
    QSet<QUuid> touched;
    movePhotoRecord(oldIdentifier, newIdentifier, changes, touched);
    // A rename can land in the middle of a scan, which keeps refreshes suppressed for its
    // whole run; the people are rebuilt all the same, so none of them names the old photo.
    if (m_suppressPeopleRefresh) {
        scanDataDidChange(changes);
        refreshPeople();
    } else {
        scanDataDidChange(changes, PeopleChange::only(std::move(touched)));
    }
    // Queued before the event goes out, not yet written: an observer that waits for the
    // saves (finishSaving, or a quit, which drains the queue) finds the new identifier on disk.
    saveScanData();

    const RenameEvent event{oldIdentifier, newIdentifier, QUuid::createUuid()};
    m_renameEvent = event;
    emit renameEventChanged();
    emit photoRenamed(event);
}
