/*
 * Builds a synthetic library in memory and saves it through the two stores, so an engine made
 * afterwards over the same settings and scan data file starts with it. Photo ids come first,
 * because people and faces pick theirs from that list, and faces also take their person's id. With
 * faces to store, both the photo and the person count must be above zero, as they are used as
 * divisors.
 */
#pragma once

#include "platform/settings/Settings.h"
#include "services/storage/PersistenceStore.h"
#include "services/storage/ScanSourceStore.h"

#include <QStringList>

// A library as the dashboard shows it, stored directly: the photo library's photos and four
// folder sources' (one per suggested category and one more) whose folders are not there, so
// nothing is pruned and they ask to be reconnected. Faces are spread over the photos and people.
inline QList<FolderSource> storeDashboardLibrary(Settings& settings, const QString& scanDataFile, const QString& folders,
                                                int photoCount, int faceCount, int personCount)
{
    const QStringList names{"Documents", "Home", "Drive", "Camera"};
    // Matched to the names by position, so both lists must keep the same length and order.
    const QList<std::optional<QString>> keys{QStringLiteral("doc"), QStringLiteral("home_d"),
                                              QStringLiteral("external"), std::nullopt};
    QList<FolderSource> sources;
    for (int i = 0; i < names.size(); ++i) {
        FolderSource source;
        source.id = QUuid::createUuid();
        source.name = names[i];
        source.bookmarkData = (folders + u'/' + names[i]).toUtf8();
        source.categoryKey = keys[i];
        sources.append(source);
    }
    LibraryScanData data;
    QStringList photos;
    photos.reserve(photoCount);
    for (int i = 0; i < photoCount; ++i) {
        // Photos go round the five origins in turn: photo 7 gives 2, so it becomes IMG_7.jpg under
        // Home, inside the path that source's bookmark holds.
        const int source = i % 5;
        const QString label = source == 0 ? QStringLiteral("Apple Photos Library") : names[source - 1];
        const QString id = source == 0 ? QStringLiteral("photos:%1").arg(i)
                                       : QStringLiteral("file:%1/%2/IMG_%3.jpg").arg(folders, label).arg(i);
        data.scannedAssetIDs.insert(id);
        ScannedAssetInfo info;
        info.sourceLabel = label;
        data.assetInfo.insert(id, info);
        photos.append(id);
    }
    for (int p = 0; p < personCount; ++p) {
        PersonRecord person;
        person.id = QUuid::createUuid();
        person.name = p % 10 == 0 ? QStringLiteral("Friend %1").arg(p) : QStringLiteral("Person %1").arg(p + 1);
        // Whole division: 250,000 faces over 5,000 people gives 50, matching the round-robin below
        // when it divides evenly.
        person.faceCount = faceCount / personCount;
        person.representativeEmbedding = std::vector<float>(128, 0.1f);
        person.representativeAssetID = photos[p % photoCount];
        data.persons.append(person);
    }
    data.faces.reserve(faceCount);
    for (int f = 0; f < faceCount; ++f) {
        FaceRecord face;
        face.id = QUuid::createUuid();
        face.personID = data.persons[f % personCount].id;
        // Steps of seven wrap round the list: among 100,000 photos, face 14,286 lands on photo 2.
        face.assetLocalIdentifier = photos[(f * 7) % photoCount];
        data.faces.append(face);
    }
    PersistenceStore(settings, scanDataFile).save(data);
    ScanSourceStore(settings, QStringLiteral("Trelvane.folderSources")).save(sources);
    return sources;
}

