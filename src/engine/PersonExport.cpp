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
    const ExportFiles::ExportFolder folder =
        ExportFiles::makeExportFolder(person.name, destinationFolder, now().toDateTime().toLocalTime(), QLocale());

    const int total = int(identifiers.size());
    int copied = 0;
    QList<ExportFiles::CopyOutcome> failures;
    // Without its folder nothing is copied: the message says why, not that every copy failed.
    for (int i = 0; folder.problem.isEmpty() && i < total; ++i) {
        // Named before it is awaited: GCC 12 mishandles temporaries inside co_await.
        auto copying = ExportFiles::exportOne(identifiers.at(i), folder.path, library);
        const ExportFiles::CopyOutcome outcome = co_await copying;
        if (!self) {
            // The engine is gone with its window; the caller still gets to end its folder access.
            if (completion)
                completion();
            co_return;
        }
        if (outcome == ExportFiles::CopyOutcome::copied)
            ++copied;
        else
            failures.append(outcome);
        // Not awaited: the copies go on while the screens catch up with the progress.
        QMetaObject::invokeMethod(
            this,
            [this, done = i + 1, total] {
                m_exportProgress = ExportProgress{done, total};
                emit exportProgressChanged();
            },
            Qt::QueuedConnection);
    }

    // An export whose every copy failed leaves no empty folder behind to puzzle over.
    const bool folderRemoved =
        folder.problem.isEmpty() && copied == 0 && !failures.isEmpty() && ExportFiles::removeIfEmpty(folder.path);

    m_exportingPersonID.reset();
    emit exportingPersonIDChanged();

    QString message;
    if (!folder.problem.isEmpty()) {
        message = QStringLiteral("Nothing was exported. ") + folder.problem;
    } else if (folderRemoved) {
        const QString reasons = ExportFiles::failureReasons(failures);
        message = QStringLiteral("Nothing was exported. ") + QString::number(failures.size())
            + QStringLiteral(" photo(s) of ") + shownPersonName(person.name) + QStringLiteral(" couldn't be copied")
            + (reasons.isEmpty() ? QString() : QStringLiteral(": ") + reasons) + u'.';
    } else {
        message = QStringLiteral("Exported ") + QString::number(copied) + QStringLiteral(" photo(s) of ")
            + shownPersonName(person.name)
            + QStringLiteral(" to \"") + PhotoPaths::lastComponent(folder.path).toString() + u'"';
        if (failures.isEmpty()) {
            message += u'.';
        } else {
            const QString reasons = ExportFiles::failureReasons(failures);
            message += QStringLiteral(" \u2014 ") + QString::number(failures.size())
                + QStringLiteral(" couldn't be copied") + (reasons.isEmpty() ? QString() : QStringLiteral(": ") + reasons)
                + u'.';
        }
    }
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
