#pragma once

#include "engine/FullLibraryScanViewModel.h"
#include "library/duplicates/RemovalGuard.h"

#include <QObject>
#include <QPointer>

// Removes the marked duplicates through the engine's batch deletion, which asks the removal
// guard about each photo just before it moves, and follows its progress. The removal ends
// when the photos have gone; the engine then groups what is left on a worker while the screen
// shows that it is looking. A photo the guard keeps is counted by its reason, apart from
// those the deletion failed on; a photo already gone from disk leaves the data. The removal
// goes on when its owner is deleted.
class DuplicateRemoval : public QObject {
    Q_OBJECT
public:
    struct Progress {
        int done = 0;
        int total = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    struct Outcome {
        int removed = 0; // moved to the Trash
        int total = 0;   // the photos that were marked
        int failed = 0;  // let go by the guard and not removed
        int kept = 0;    // no other copy of them would have stayed on disk
        int changed = 0; // they, or the copies that would stay, changed since the scan
        int gone = 0;    // already gone from disk: they left the data
        DeletionMessages::KeptReasons failedBecause{}; // why the failed ones stayed
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    DuplicateRemoval(FullLibraryScanViewModel& engine, RemovalGuard::PathResolver resolve,
                     QObject* parent = nullptr);

    bool isRemoving() const { return m_isRemoving; }
    Progress progress() const { return m_progress; }

    // Starts removing the photos of `markedGroups` (each marked photo with the groups it is
    // marked in); false while a removal runs or when nothing is marked.
    bool start(const RemovalGuard::MarkedGroups& markedGroups);

signals:
    void isRemovingChanged();
    void progressChanged();
    void finished(DuplicateRemoval::Outcome outcome);

private:
    static QCoro::Task<> run(QPointer<DuplicateRemoval> self, QPointer<FullLibraryScanViewModel> engine,
                             RemovalGuard::MarkedGroups markedGroups, RemovalGuard::PathResolver resolve);
    void setProgress(Progress progress);
    void finish(Outcome outcome);

    FullLibraryScanViewModel& m_engine;
    RemovalGuard::PathResolver m_resolve;
    bool m_isRemoving = false;
    Progress m_progress;
};
