#include "engine/FullLibraryScanViewModel.h"

#include "engine/FaceReanalysis.h"
#include "services/analysis/FaceDescriptorVersion.h"
#include "services/storage/PersistenceStore.h"

bool FullLibraryScanViewModel::faceDescriptorsOutdated()
{
    if (m_persistenceStore->descriptorVersion() == kFaceDescriptorVersion)
        return false;
    // Nothing stored can be of another version: whatever this scan adds is of this one.
    if (m_scanData.scannedAssetIDs.isEmpty()) {
        m_persistenceStore->setDescriptorVersion(kFaceDescriptorVersion);
        return false;
    }
    return true;
}

void FullLibraryScanViewModel::finishFaceReanalysis()
{
    const std::shared_ptr<FaceReanalysis> reanalysis = std::exchange(m_faceReanalysis, nullptr);
    // Until every photo has been analysed again the stored faces stay of their version.
    if (!reanalysis || !reanalysis->isComplete())
        return;
    m_scanData = reanalysis->finish(m_scanData);
    m_sourceTallies = SourceTallies(m_scanData);
    scanDataDidChange();
    m_persistenceStore->setDescriptorVersion(kFaceDescriptorVersion);
}

QString FullLibraryScanViewModel::scanningStatusText(qsizetype count, const std::optional<QString>& folderName) const
{
    if (!m_faceReanalysis) {
        return folderName ? QStringLiteral("Scanning %1 new image(s) from ").arg(count) + *folderName + QStringLiteral("...")
                          : QStringLiteral("Scanning %1 new photo(s) from the Photos Library...").arg(count);
    }
    const QString what = folderName ? QStringLiteral("Scanning %1 image(s) from ").arg(count) + *folderName
                                    : QStringLiteral("Scanning %1 photo(s) from the Photos Library").arg(count);
    return what + QStringLiteral(" again for improved face recognition; the people shown are from the previous scan "
                                 "until it finishes...");
}
