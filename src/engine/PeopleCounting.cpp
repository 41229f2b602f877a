/*
 * Turns the list of faces into photo counts and preview photos per person, leaving out faces whose
 * photo has no facts or a disabled source label. Both counting functions number the people with
 * dense slots, reduce the faces to FaceOnPhoto entries and run the same two helpers over them.
 * From there on photos are told apart by the address of their facts entry, not by their text.
 * Those addresses and the identifier pointers go into the scan data, so it must not change during
 * a count.
 */
#include "engine/PeopleCounting.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Equality for photo identifiers that are mostly paths: two different ones tend to share a
// long folder prefix and differ near the end, so comparing from the end settles most
// unequal pairs within a few characters.
bool sameIdentifier(const QString& a, const QString& b)
{
    // Must come first: std::equal below takes its length from a alone and would run past the start
    // of a shorter b.
    if (a.size() != b.size())
        return false;
    // Implicitly shared copies of one string have the same data pointer, so they are equal without
    // reading a character.
    if (a.constData() == b.constData())
        return true;
    return std::equal(a.crbegin(), a.crend(), b.crbegin());
}

// Finds whether the photos of faces are visible, naming each visible photo by the address of
// its facts entry, which is stable while the data is not changed. Faces of one photo follow
// each other and photos of one source mostly do too, so the last answers are reused.
class VisiblePhotos {
public:
    VisiblePhotos(const LibraryScanData& data, const QSet<QString>& enabledLabels)
        : m_info(data.assetInfo), m_enabled(enabledLabels)
    {
    }

    // Gives null for a photo without facts or with a disabled label. The address of the argument
    // is kept for the next call, so pass a string that outlives it, such as a face's own field,
    // not a temporary.
    const ScannedAssetInfo* of(const QString& identifier)
    {
        if (m_lastIdentifier && sameIdentifier(identifier, *m_lastIdentifier))
            return m_lastVisible;
        m_lastIdentifier = &identifier;
        // Cleared before the lookup, so that "not visible" is remembered too and further faces of
        // the same photo don't repeat the search.
        m_lastVisible = nullptr;
        const auto it = m_info.constFind(identifier);
        if (it == m_info.cend())
            return nullptr;
        // The label is remembered apart from the photo: a new photo with the same label as the one
        // before skips the set lookup.
        if (!m_lastLabel || it->sourceLabel != *m_lastLabel) {
            m_lastLabel = &it->sourceLabel;
            m_lastLabelEnabled = m_enabled.contains(it->sourceLabel);
        }
        if (m_lastLabelEnabled)
            m_lastVisible = &*it;
        return m_lastVisible;
    }

private:
    const QHash<QString, ScannedAssetInfo>& m_info;
    const QSet<QString>& m_enabled;
    const QString* m_lastIdentifier = nullptr;
    const ScannedAssetInfo* m_lastVisible = nullptr;
    const QString* m_lastLabel = nullptr;
    bool m_lastLabelEnabled = false;
};

// One visible face: its person's slot, its photo's facts (naming the photo) and identifier.
struct FaceOnPhoto {
    qsizetype slot;
    const ScannedAssetInfo* photo;
    const QString* identifier;
};

// The first distinct photos per person, in the order of the faces.
std::vector<QStringList> firstPhotosPerSlot(const std::vector<FaceOnPhoto>& faces, size_t slotCount)
{
    std::vector<QStringList> first(slotCount);
    // Only the leading entries of each array are in use, as many as the person's list in `first`
    // holds; the rest are null.
    std::vector<std::array<const ScannedAssetInfo*, PeopleCounting::firstPhotoCount>> seen(slotCount);
    for (const FaceOnPhoto& face : faces) {
        QStringList& photos = first[size_t(face.slot)];
        auto& kept = seen[size_t(face.slot)];
        const auto count = qsizetype(photos.size());
        const auto keptEnd = kept.begin() + count;
        // Skips a person whose array is full and a photo already kept. With photos A, A, B, C, D
        // for one person, the result is A, B, C.
        if (size_t(count) == kept.size() || std::find(kept.begin(), keptEnd, face.photo) != keptEnd)
            continue;
        kept[size_t(count)] = face.photo;
        photos.append(*face.identifier);
    }
    return first;
}

// Distinct photos per person: bucket the faces by person, then sort each small bucket.
std::vector<int> distinctPhotoCounts(const std::vector<FaceOnPhoto>& faces, size_t slotCount)
{
    // A counting sort. For faces with slots 0, 2, 0 the tallies, shifted up by one, are 0, 2, 0, 1
    // and the running sums 0, 2, 2, 3: slot 0 owns positions 0 and 1, slot 1 nothing, slot 2
    // position 2.
    std::vector<size_t> bucketStart(slotCount + 1, 0);
    for (const FaceOnPhoto& face : faces)
        ++bucketStart[size_t(face.slot) + 1];
    for (size_t slot = 0; slot < slotCount; ++slot)
        bucketStart[slot + 1] += bucketStart[slot];
    std::vector<const ScannedAssetInfo*> photosBySlot(faces.size());
    // A copy that moves forward as buckets fill; bucketStart itself must keep the limits for the
    // loop below.
    std::vector<size_t> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (const FaceOnPhoto& face : faces)
        photosBySlot[fill[size_t(face.slot)]++] = face.photo;

    std::vector<int> counts(slotCount, 0);
    for (size_t slot = 0; slot < slotCount; ++slot) {
        const auto begin = photosBySlot.begin() + qsizetype(bucketStart[slot]);
        const auto end = photosBySlot.begin() + qsizetype(bucketStart[slot + 1]);
        // std::unique drops only neighbouring duplicates, hence the sort. The order of the
        // addresses doesn't reach the result, only the count does.
        std::sort(begin, end);
        counts[slot] = int(std::unique(begin, end) - begin);
    }
    return counts;
}

} // namespace

PeopleCounting::Counts PeopleCounting::countAll(const LibraryScanData& data, const QSet<QString>& enabledLabels)
{
    VisiblePhotos visible(data, enabledLabels);
    QHash<QUuid, qsizetype> slotOfPerson;
    std::vector<QUuid> personOfSlot;
    std::vector<FaceOnPhoto> faces;
    faces.reserve(size_t(data.faces.size()));
    for (const FaceRecord& face : data.faces) {
        const ScannedAssetInfo* photo = visible.of(face.assetLocalIdentifier);
        if (!photo)
            continue;
        // A slot is made at the first visible face, so a person without one gets no entry at all,
        // which shownPeople relies on.
        auto slot = slotOfPerson.find(face.personID);
        if (slot == slotOfPerson.end()) {
            slot = slotOfPerson.insert(face.personID, qsizetype(personOfSlot.size()));
            personOfSlot.push_back(face.personID);
        }
        faces.push_back({*slot, photo, &face.assetLocalIdentifier});
    }

    std::vector<QStringList> first = firstPhotosPerSlot(faces, personOfSlot.size());
    const std::vector<int> distinct = distinctPhotoCounts(faces, personOfSlot.size());
    Counts counts;
    counts.photoCounts.reserve(qsizetype(personOfSlot.size()));
    counts.firstPhotos.reserve(qsizetype(personOfSlot.size()));
    for (size_t slot = 0; slot < personOfSlot.size(); ++slot) {
        counts.photoCounts.insert(personOfSlot[slot], distinct[slot]);
        counts.firstPhotos.insert(personOfSlot[slot], std::move(first[slot]));
    }
    counts.people = shownPeople(data.persons, counts.photoCounts);
    return counts;
}

// Everyone outside personIds keeps the earlier numbers, so these fit together only if
// enabledLabels is what the rest was counted with.
void PeopleCounting::recount(Counts& counts, const LibraryScanData& data, const QSet<QString>& enabledLabels,
                             const QSet<QUuid>& personIds)
{
    if (personIds.isEmpty())
        return;
    const std::vector<QUuid> personOfSlot(personIds.cbegin(), personIds.cend());
    QHash<QUuid, qsizetype> slotOfPerson;
    for (size_t slot = 0; slot < personOfSlot.size(); ++slot)
        slotOfPerson.insert(personOfSlot[slot], qsizetype(slot));

    VisiblePhotos visible(data, enabledLabels);
    std::vector<FaceOnPhoto> faces;
    for (const FaceRecord& face : data.faces) {
        // The person is checked before the photo, so faces of other people cost no visibility
        // lookup.
        const auto slot = slotOfPerson.constFind(face.personID);
        if (slot == slotOfPerson.cend())
            continue;
        if (const ScannedAssetInfo* photo = visible.of(face.assetLocalIdentifier))
            faces.push_back({*slot, photo, &face.assetLocalIdentifier});
    }

    std::vector<QStringList> first = firstPhotosPerSlot(faces, personOfSlot.size());
    const std::vector<int> distinct = distinctPhotoCounts(faces, personOfSlot.size());
    for (size_t slot = 0; slot < personOfSlot.size(); ++slot) {
        // A count of zero has to be removed, not stored: shownPeople tests whether a person has an
        // entry, not its value.
        if (distinct[slot] > 0) {
            counts.photoCounts.insert(personOfSlot[slot], distinct[slot]);
            counts.firstPhotos.insert(personOfSlot[slot], std::move(first[slot]));
        } else {
            counts.photoCounts.remove(personOfSlot[slot]);
            counts.firstPhotos.remove(personOfSlot[slot]);
        }
    }
}

QList<PersonRecord> PeopleCounting::shownPeople(const QList<PersonRecord>& persons, const QHash<QUuid, int>& photoCounts)
{
    QList<PersonRecord> people;
    people.reserve(photoCounts.size());
    for (const PersonRecord& person : persons) {
        if (photoCounts.contains(person.id))
            people.append(person);
    }
    return people;
}
