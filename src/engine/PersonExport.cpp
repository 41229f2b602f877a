#include "engine/FullLibraryScanViewModel.h"

#include "engine/PhotoPaths.h"
#include "services/exports/ExportFiles.h"
#include "services/photos/PhotoLibraryService.h"
#include "services/records/PersonName.h"

#include <QLocale>
#include <QMetaObject>
#include <QPointer>

void FullLibraryScanViewModel::exportPhotos(const PersonRecord& person, const QString& destinationFolder,
                                            std::function<void()> completion)
{
    if (m_exportingPersonID)
        return;
    QStringList identifiers = photoIdentifiers(person.id);
    if (identifiers.isEmpty())
        return;

    // Set before anything else runs, so a second request in this same turn is refused.
    m_exportingPersonID = person.id;
    emit exportingPersonIDChanged();
    m_exportProgress = ExportProgress{0, int(identifiers.size())};
    emit exportProgressChanged();

    // The export starts on the next turn of the event loop, as a task of its own: the caller
    // sees the starting state before the first result can arrive.
    QMetaObject::invokeMethod(
        this,
        [this, person, destinationFolder, identifiers = std::move(identifiers),
         completion = std::move(completion)]() mutable {
            runExport(std::move(person), std::move(destinationFolder), std::move(identifiers), std::move(completion));
        },
        Qt::QueuedConnection);
}

QCoro::Task<> FullLibraryScanViewModel::runExport(PersonRecord person, QString destinationFolder,
                                                  QStringList identifiers, std::function<void()> completion)
{
    QPointer<FullLibraryScanViewModel> self(this);
    const PhotoLibraryService library; // a gateway of its own for each run
    const QString folder =
        ExportFiles::makeExportFolder(person.name, destinationFolder, now().toDateTime().toLocalTime(), QLocale());

    const int total = int(identifiers.size());
    int copied = 0;
    int failed = 0;
    for (int i = 0; i < total; ++i) {
        // Named before it is awaited: GCC 12 mishandles temporaries inside co_await.
        auto copying = ExportFiles::exportOne(identifiers.at(i), folder, library);
        const bool ok = co_await copying;
        if (!self) {
            // The engine is gone with its window; the caller still gets to end its folder access.
            if (completion)
                completion();
            co_return;
        }
        ++(ok ? copied : failed);
        // Not awaited: the copies go on while the screens catch up with the progress.
        QMetaObject::invokeMethod(
            this,
            [this, done = i + 1, total] {
                m_exportProgress = ExportProgress{done, total};
                emit exportProgressChanged();
            },
            Qt::QueuedConnection);
    }

    m_exportingPersonID.reset();
    emit exportingPersonIDChanged();

    QString message = QStringLiteral("Exported ") + QString::number(copied) + QStringLiteral(" photo(s) of ")
        + shownPersonName(person.name) + QStringLiteral(" to \"") + PhotoPaths::lastComponent(folder).toString() + u'"';
    if (failed == 0)
        message += u'.';
    else
        message += QStringLiteral(" \u2014 ") + QString::number(failed) + QStringLiteral(" couldn't be copied.");
    m_exportResultMessage = message;
    emit exportResultMessageChanged();

    if (completion)
        completion();
}

void FullLibraryScanViewModel::clearExportResultMessage()
{
    if (!m_exportResultMessage)
        return;
    m_exportResultMessage.reset();
    emit exportResultMessageChanged();
}
