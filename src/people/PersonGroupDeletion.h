#pragma once

#include "platform/desktop/Presenter.h"
#include "services/records/PersonRecord.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

#include <optional>

class FullLibraryScanViewModel;

// Deletes a person's group as the user answers the confirmation: the group alone, keeping
// every photo file, or the group with its photos moved to the Trash. The trash answer acts
// only on the photos the alert counted: when they changed while the alert was open the user
// is asked again with the new numbers, and a person who is gone by then is left alone.
class PersonGroupDeletion {
public:
    // What the alert tells the user, counted when it opens.
    struct Pending {
        PersonRecord person;
        QStringList photoIdentifiers;
        int sharedCount = 0;
        int photoCount() const { return int(photoIdentifiers.size()); }
    };
    enum Answer { removeGroupOnly = 0, moveToTrash = 1, cancel = 2 };

    static Pending count(const FullLibraryScanViewModel& engine, const PersonRecord& person);
    static AlertRequest alert(const Pending& pending);

    // Asks and acts. Gives the text of the "Delete Group" alert when some photos could not
    // be deleted, nothing otherwise (also when the engine refused a second group deletion).
    static QCoro::Task<std::optional<QString>> run(QPointer<FullLibraryScanViewModel> engine, Presenter& presenter,
                                                   PersonRecord person);
};
