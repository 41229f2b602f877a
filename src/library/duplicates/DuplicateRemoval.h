#pragma once

#include "engine/FullLibraryScanViewModel.h"
#include "library/duplicates/RemovalGuard.h"

#include <QObject>
#include <QPointer>

// Removes the marked duplicates through the engine: checks off the GUI thread that every
// photo leaves another copy behind, hands the rest to the engine's batch deletion, follows
// its progress and ends once the engine has warmed its similar-photo groups again, so the
// screen shows the new groups without regrouping on the GUI thread. A photo left out by the
// check is kept, and counted apart from those the deletion failed on. The removal goes on
// when its owner is deleted.
class DuplicateRemoval : public QObject {
    Q_OBJECT
public:
    struct Progress {
        int done = 0;
        int total = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    struct Outcome {
        int removed = 0;
        int total = 0;  // the photos that were marked
        int failed = 0; // handed to the deletion and not removed
        int kept = 0;   // left out: no other copy of them would have stayed on disk
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    DuplicateRemoval(FullLibraryScanViewModel& engine, RemovalGuard::PathResolver resolve,
                     QObject* parent = nullptr);

    bool isRemoving() const { return m_isRemoving; }
    Progress progress() const { return m_progress; }

    // Starts removing the photos of `markedGroups` (each marked photo with the groups it is
    // marked in); false while a removal runs or when nothing is marked.
    bool start(const QHash<QString, QList<QStringList>>& markedGroups);

signals:
    void isRemovingChanged();
    void progressChanged();
    void finished(DuplicateRemoval::Outcome outcome);

private:
    static QCoro::Task<> run(QPointer<DuplicateRemoval> self, QPointer<FullLibraryScanViewModel> engine,
                             QHash<QString, QList<QStringList>> markedGroups, RemovalGuard::PathResolver resolve);
    void setProgress(Progress progress);
    void finish(Outcome outcome);

    FullLibraryScanViewModel& m_engine;
    RemovalGuard::PathResolver m_resolve;
    bool m_isRemoving = false;
    Progress m_progress;
};
