#include "engine/FullLibraryScanViewModel.h"

#include "engine/FaceReanalysis.h"
#include "services/analysis/FaceDescriptorVersion.h"
#include "services/analysis/ImageAnalysis.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcScan)

void FullLibraryScanViewModel::startFaceDescriptorUpgrade()
{
    m_faceReanalysis.reset();
    QSet<QString>& again = m_scanData.photosToAnalyseAgain;
    if (m_scanData.faceDescriptorVersion != kFaceDescriptorVersion) {
        // Every stored face is of another version: every photo is analysed again. The
        // people's embeddings cannot be compared with the new descriptors; each starts over
        // from its faces found again, and until then matches no new face.
        m_scanData.faceDescriptorVersion = kFaceDescriptorVersion;
        again = m_scanData.scannedAssetIDs;
        for (PersonRecord& person : m_scanData.persons) {
            person.representativeEmbedding.clear();
            person.faceCount = 0;
        }
        scanDataDidChange(2 + m_scanData.persons.size(), PeopleChange::only({}));
        return;
    }
    // Photos removed meanwhile are not waited for.
    if (again.removeIf([this](const QString& id) { return !m_scanData.scannedAssetIDs.contains(id); }) > 0)
        scanDataDidChange(1, PeopleChange::only({}));
}

void FullLibraryScanViewModel::applyFacesFoundAgain(const QList<DetectedFace>& faces, const QString& photoIdentifier)
{
    if (!m_faceReanalysis)
        m_faceReanalysis = std::make_shared<FaceReanalysis>();
    const FaceReanalysis::Outcome outcome = m_faceReanalysis->apply(m_scanData, faces, photoIdentifier);
    // Stored faces the new descriptors did not find keep their people, but add nothing to
    // their embeddings: a person none of whose faces is found again matches no new face.
    if (const int stored = m_sourceTallies.facesOn(photoIdentifier); outcome.pairedFaces < stored) {
        qCWarning(lcScan).nospace() << stored - outcome.pairedFaces << " of " << stored
                                    << " stored faces were not found again on a photo analysed again;"
                                       " they keep their people";
        qCDebug(lcScan) << "on" << photoIdentifier;
    }
    m_scanData.photosToAnalyseAgain.remove(photoIdentifier);
    scanDataDidChange(1 + outcome.changedPeople.size(), PeopleChange::only(outcome.changedPeople));
}

QString FullLibraryScanViewModel::scanningStatusText(qsizetype count, const std::optional<QString>& folderName,
                                                     bool again) const
{
    if (!again) {
        return folderName ? QStringLiteral("Scanning %1 new image(s) from ").arg(count) + *folderName + QStringLiteral("...")
                          : QStringLiteral("Scanning %1 new photo(s) from the Photos Library...").arg(count);
    }
    const QString what = folderName ? QStringLiteral("Scanning %1 image(s) from ").arg(count) + *folderName
                                    : QStringLiteral("Scanning %1 photo(s) from the Photos Library").arg(count);
    return what + QStringLiteral(" again for improved face recognition...");
}
