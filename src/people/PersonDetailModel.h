#pragma once

#include "people/PersonPhotoList.h"
#include "services/records/PersonRecord.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class FullLibraryScanViewModel;
class Presenter;

// What the person detail sheet shows and does: the name in its header, the person's photos
// as the sheet keeps them (following file renames, dropping photos deleted here), the
// person's rename, and the deletion of one photo after the user confirms it.
class PersonDetailModel : public QObject {
    Q_OBJECT
public:
    PersonDetailModel(FullLibraryScanViewModel& engine, Presenter& presenter, PersonRecord person,
                      QStringList identifiers, QObject* parent = nullptr);

    const PersonRecord& person() const { return m_person; }
    const QString& displayName() const { return m_displayName; }
    QStringList visibleIdentifiers() const { return m_photos.visibleIdentifiers(); }
    bool isDeleting() const { return m_isDeleting; }

    void rename(const QString& name);
    // Asks "Delete this photo?" and, confirmed, deletes it under the engine's delete slot.
    // Dropped while a deletion of this sheet runs. A failure is reported in an alert with
    // the engine's reason. The deletion finishes also when the sheet is gone meanwhile.
    QCoro::Task<> requestDelete(QString identifier);

signals:
    void changed();

private:
    QPointer<FullLibraryScanViewModel> m_engine;
    Presenter& m_presenter;
    PersonRecord m_person;
    QString m_displayName;
    PersonPhotoList m_photos;
    bool m_isDeleting = false;
};
