#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class FullLibraryScanViewModel;
class Presenter;

// The Library screen's single-photo deletions, keyed by photo identifier rather than by tile:
// the grid recycles tiles, so a tile scrolled away and back must still show its photo as
// being deleted and refuse a second request. Deletions queue at the engine's delete slot,
// like every other screen's.
class LibraryPhotoDeletion : public QObject {
    Q_OBJECT
public:
    LibraryPhotoDeletion(FullLibraryScanViewModel& engine, Presenter& presenter, QObject* parent = nullptr);

    bool isDeleting(const QString& identifier) const { return m_deleting.contains(identifier); }

    // Asks for confirmation, then deletes the photo; a failure is shown with the engine's
    // reason. Does nothing while the photo is already being deleted. A photo renamed while it
    // waited for its turn is kept, and the user is told so. The task may outlive this object
    // (the screen can be closed mid-deletion): it then finishes the deletion and shows nothing.
    QCoro::Task<> requestDelete(QString identifier);

signals:
    // A photo started or finished being deleted.
    void deletingChanged(const QString& identifier);
    // A photo went to the Trash and left the scan data.
    void photoDeleted(const QString& identifier);

private:
    void followRename(const QString& oldIdentifier, const QString& newIdentifier);

    FullLibraryScanViewModel& m_engine;
    Presenter& m_presenter;
    QSet<QString> m_deleting;
    // Photos waiting to be deleted that were renamed meanwhile: their new identifiers.
    QHash<QString, QString> m_renamed;
};
