#include "engine/FullLibraryScanViewModel.h"

#include "engine/DuplicateKeys.h"
#include "engine/EngineWorkers.h"
#include "engine/SimilarPhotoGrouping.h"
#include "services/records/PhotoIdentifier.h"

#include <QCoroFuture>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <limits>

namespace {

constexpr int similarPhotoDistance = 8;
// A fingerprint with fewer one-bits is a flat image (blank, black, a solid colour): such
// photos look alike by fingerprint without being copies of each other.
constexpr int minimumFingerprintBits = 4;

using DuplicateGroup = FullLibraryScanViewModel::DuplicateGroup;

struct Candidate {
    QString identifier;
    quint64 fingerprint = 0;
    PeopleOnPhoto people; // who the photo's faces belong to
};

} // namespace

QString FullLibraryScanViewModel::rawValue(DuplicateMatchingCriteria criteria)
{
    switch (criteria) {
    case DuplicateMatchingCriteria::similarPhotos:
        return QStringLiteral("similarPhotos");
    case DuplicateMatchingCriteria::exactMatch:
        return QStringLiteral("exactMatch");
    case DuplicateMatchingCriteria::fileName:
        return QStringLiteral("fileName");
    case DuplicateMatchingCriteria::fileSize:
        return QStringLiteral("fileSize");
    }
    return {};
}

std::optional<FullLibraryScanViewModel::DuplicateMatchingCriteria>
FullLibraryScanViewModel::duplicateMatchingCriteria(const QString& rawValue)
{
    for (DuplicateMatchingCriteria criteria : allDuplicateMatchingCriteria())
        if (FullLibraryScanViewModel::rawValue(criteria) == rawValue)
            return criteria;
    return std::nullopt;
}

const QList<FullLibraryScanViewModel::DuplicateMatchingCriteria>& FullLibraryScanViewModel::allDuplicateMatchingCriteria()
{
    static const QList<DuplicateMatchingCriteria> all = {
        DuplicateMatchingCriteria::similarPhotos, DuplicateMatchingCriteria::exactMatch,
        DuplicateMatchingCriteria::fileName, DuplicateMatchingCriteria::fileSize};
    return all;
}

namespace {

// The rules that turn scan facts into ordered groups; they read the scan data and the
// visible labels and nothing else.
class DuplicateGrouper {
public:
    DuplicateGrouper(const LibraryScanData& data, const QSet<QString>& enabledLabels)
        : m_data(data), m_enabledLabels(enabledLabels)
    {
    }

    bool isVisible(const ScannedAssetInfo& info) const { return m_enabledLabels.contains(info.sourceLabel); }

    qint64 pixelCount(const QString& identifier) const
    {
        const auto it = m_data.assetInfo.constFind(identifier);
        return it == m_data.assetInfo.cend() ? 0 : it->pixelCount.value_or(0);
    }

    // Visible photos with a fingerprint that has enough bits set, in identifier order, with
    // the people on them: portraits of different people are never similar photos.
    std::vector<Candidate> similarPhotoCandidates() const
    {
        const QHash<QString, PeopleOnPhoto> peopleOf = peopleByPhoto();
        std::vector<std::pair<std::u32string, Candidate>> keyed;
        for (auto it = m_data.assetInfo.cbegin(); it != m_data.assetInfo.cend(); ++it) {
            if (!isVisible(*it) || !it->perceptualHash || std::popcount(*it->perceptualHash) < minimumFingerprintBits)
                continue;
            Candidate candidate{it.key(), *it->perceptualHash, peopleOf.value(it.key())};
            keyed.push_back({identifierOrderKey(it.key()), std::move(candidate)});
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.identifier < b.second.identifier;
        });
        std::vector<Candidate> candidates;
        candidates.reserve(keyed.size());
        for (auto& [key, candidate] : keyed)
            candidates.push_back(std::move(candidate));
        return candidates;
    }

    QList<DuplicateGroup> makeDuplicateGroups(const std::vector<std::vector<int>>& clusters,
                                              const std::vector<Candidate>& candidates) const
    {
        QList<DuplicateGroup> groups;
        for (const auto& cluster : clusters) {
            DuplicateGroup group;
            for (int index : cluster)
                group.identifiers.append(candidates[index].identifier);
            // Candidates are in identifier order and clusters list ascending indices.
            group.id = group.identifiers.value(0);
            groups.append(std::move(group));
        }
        return finalizeDuplicateGroups(std::move(groups));
    }

    QList<DuplicateGroup> matchingGroups(FullLibraryScanViewModel::DuplicateMatchingCriteria criteria) const
    {
        using Criteria = FullLibraryScanViewModel::DuplicateMatchingCriteria;
        QHash<QString, QStringList> byKey;
        for (auto it = m_data.assetInfo.cbegin(); it != m_data.assetInfo.cend(); ++it) {
            if (!isVisible(*it))
                continue;
            const QString pixels = QString::number(it->pixelCount.value_or(0));
            QString key;
            switch (criteria) {
            case Criteria::exactMatch:
                if (it->duplicateHash)
                    key = *it->duplicateHash + QLatin1Char('|') + pixels;
                break;
            case Criteria::fileName:
                if (PhotoIdentifier::kind(it.key()) == PhotoIdentifier::Kind::File)
                    key = fileNameKey(PhotoIdentifier::rest(it.key())) + QLatin1Char('|') + pixels;
                break;
            case Criteria::fileSize:
                if (it->fileSizeBytes && *it->fileSizeBytes > 0)
                    key = QString::number(*it->fileSizeBytes) + QLatin1Char('|') + pixels;
                break;
            case Criteria::similarPhotos:
                break;
            }
            if (!key.isNull())
                byKey[key].append(it.key());
        }
        QList<DuplicateGroup> groups;
        for (auto it = byKey.begin(); it != byKey.end(); ++it)
            groups.append(DuplicateGroup{it.key(), std::move(it.value())});
        return finalizeDuplicateGroups(std::move(groups));
    }

    // The copy with the most pixels leads; equal counts go by identifier order.
    QList<DuplicateGroup> finalizeDuplicateGroups(QList<DuplicateGroup> groups) const
    {
        groups.removeIf([](const DuplicateGroup& g) { return g.identifiers.size() < 2; });
        for (DuplicateGroup& group : groups)
            group.identifiers = preferredOrder(group.identifiers);
        std::vector<std::pair<std::u32string, DuplicateGroup>> keyed;
        keyed.reserve(groups.size());
        for (DuplicateGroup& group : groups)
            keyed.push_back({identifierOrderKey(group.id), std::move(group)});
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            if (a.second.identifiers.size() != b.second.identifiers.size())
                return a.second.identifiers.size() > b.second.identifiers.size();
            return a.first != b.first ? a.first < b.first : a.second.id < b.second.id;
        });
        QList<DuplicateGroup> sorted;
        sorted.reserve(qsizetype(keyed.size()));
        for (auto& [key, group] : keyed)
            sorted.append(std::move(group));
        return sorted;
    }

private:
    // Each photo's people as small ascending ids. A face that belongs to no one says nothing
    // about who is on the photo, so it is left out.
    QHash<QString, PeopleOnPhoto> peopleByPhoto() const
    {
        QHash<QUuid, int> idOf;
        QHash<QString, PeopleOnPhoto> people;
        for (const FaceRecord& face : m_data.faces) {
            if (face.personID.isNull())
                continue;
            auto id = idOf.constFind(face.personID);
            if (id == idOf.cend())
                id = idOf.insert(face.personID, int(idOf.size()));
            people[face.assetLocalIdentifier].push_back(*id);
        }
        for (PeopleOnPhoto& onPhoto : people) {
            std::sort(onPhoto.begin(), onPhoto.end());
            onPhoto.erase(std::unique(onPhoto.begin(), onPhoto.end()), onPhoto.end());
        }
        return people;
    }

    QStringList preferredOrder(const QStringList& identifiers) const
    {
        struct Keyed {
            qint64 pixels;
            std::u32string order;
            QString identifier;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(identifiers.size());
        for (const QString& identifier : identifiers)
            keyed.push_back({pixelCount(identifier), identifierOrderKey(identifier), identifier});
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
            if (x.pixels != y.pixels)
                return x.pixels > y.pixels;
            // Distinct spellings of one composed form still need a fixed order.
            return x.order != y.order ? x.order < y.order : x.identifier < y.identifier;
        });
        QStringList ordered;
        ordered.reserve(qsizetype(keyed.size()));
        for (const Keyed& k : keyed)
            ordered.append(k.identifier);
        return ordered;
    }

    const LibraryScanData& m_data;
    const QSet<QString>& m_enabledLabels;
};

// What the grouping works on, copied out of the candidates so that it can run on another thread.
struct GroupingInput {
    std::vector<quint64> hashes;
    std::vector<PeopleOnPhoto> people;

    explicit GroupingInput(const std::vector<Candidate>& candidates)
    {
        hashes.reserve(candidates.size());
        people.reserve(candidates.size());
        for (const Candidate& c : candidates) {
            hashes.push_back(c.fingerprint);
            people.push_back(c.people);
        }
    }

    std::vector<std::vector<int>> groups() const { return groupSimilarPhotos(hashes, people, similarPhotoDistance); }
};

struct SimilarPhotos {
    QList<DuplicateGroup> groups;
    FullLibraryScanViewModel::DuplicateSummary summary;
};

// The similar-photo groups of the data and what removing all but the first of each would
// free. Reads only its arguments, so a worker runs it on copies.
SimilarPhotos groupSimilarPhotos(const LibraryScanData& data, const QSet<QString>& enabledLabels)
{
    const DuplicateGrouper grouper(data, enabledLabels);
    const std::vector<Candidate> candidates = grouper.similarPhotoCandidates();
    SimilarPhotos result;
    if (candidates.size() >= 2)
        result.groups = grouper.makeDuplicateGroups(GroupingInput(candidates).groups(), candidates);
    result.summary.groupCount = result.groups.size();
    for (const DuplicateGroup& group : std::as_const(result.groups)) {
        for (qsizetype i = 1; i < group.identifiers.size(); ++i) {
            const auto info = data.assetInfo.constFind(group.identifiers[i]);
            // Sizes come from a file the user can edit: a sum past the range stops at its
            // end instead of wrapping.
            const qint64 size = info != data.assetInfo.cend() ? info->fileSizeBytes.value_or(0) : 0;
            qint64& total = result.summary.recoverableBytes;
            if (__builtin_add_overflow(total, size, &total))
                total = size > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
    }
    return result;
}

} // namespace

QList<FullLibraryScanViewModel::DuplicateGroup> FullLibraryScanViewModel::duplicateGroups(DuplicateMatchingCriteria criteria)
{
    const QString key = rawValue(criteria);
    const auto cached = m_duplicateGroupsCache.constFind(key);
    if (cached != m_duplicateGroupsCache.cend() && cached->revision == m_scanRevision)
        return cached->groups;

    QList<DuplicateGroup> groups = criteria == DuplicateMatchingCriteria::similarPhotos
        ? groupSimilarPhotos(m_scanData, m_enabledSourceLabels).groups
        : DuplicateGrouper(m_scanData, m_enabledSourceLabels).matchingGroups(criteria);
    m_duplicateGroupsCache.insert(key, DuplicateCacheEntry{m_scanRevision, groups});
    return groups;
}

std::optional<QList<FullLibraryScanViewModel::DuplicateGroup>>
FullLibraryScanViewModel::cachedDuplicateGroups(DuplicateMatchingCriteria criteria) const
{
    const auto cached = m_duplicateGroupsCache.constFind(rawValue(criteria));
    if (cached == m_duplicateGroupsCache.cend() || cached->revision != m_scanRevision)
        return std::nullopt;
    return cached->groups;
}

void FullLibraryScanViewModel::requestDuplicateGroups(DuplicateMatchingCriteria criteria)
{
    if (cachedDuplicateGroups(criteria))
        return;
    if (criteria == DuplicateMatchingCriteria::similarPhotos) {
        // The warm-up groups them and publishes the summary too.
        if (m_similarWarmUpRevision != m_scanRevision && !m_similarWarmUpScheduled)
            warmSimilarPhotosCache();
        return;
    }
    if (m_groupingRevisions.value(rawValue(criteria), -1) != m_scanRevision)
        groupOffGuiThread(criteria);
}

QCoro::Task<> FullLibraryScanViewModel::groupOffGuiThread(DuplicateMatchingCriteria criteria)
{
    const QString key = rawValue(criteria);
    const qint64 revision = m_scanRevision;
    m_groupingRevisions.insert(key, revision);
    QPointer<FullLibraryScanViewModel> self(this);
    // These rules read the photos' facts and nothing else: the worker gets a copy of those.
    LibraryScanData facts;
    facts.assetInfo = m_scanData.assetInfo;
    QFuture<QList<DuplicateGroup>> grouping =
        QtConcurrent::run(&EngineWorkers::groupingPool(), [facts = std::move(facts), labels = m_enabledSourceLabels, criteria] {
            return DuplicateGrouper(facts, labels).matchingGroups(criteria);
        });
    QList<DuplicateGroup> groups = co_await grouping;
    if (!self)
        co_return;
    if (m_groupingRevisions.value(key, -1) == revision)
        m_groupingRevisions.remove(key);
    if (m_scanRevision != revision)
        co_return;
    m_duplicateGroupsCache.insert(key, DuplicateCacheEntry{revision, std::move(groups)});
    emit duplicateGroupsCached();
}

void FullLibraryScanViewModel::scheduleSimilarPhotosWarmUp()
{
    if (m_similarWarmUpScheduled)
        return;
    m_similarWarmUpScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A warm-up started directly since then has taken this one's place.
            if (std::exchange(m_similarWarmUpScheduled, false))
                warmSimilarPhotosCache();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> FullLibraryScanViewModel::warmSimilarPhotosCache()
{
    // This one groups the current data, so a scheduled one would only do it again; a change
    // from here on schedules another.
    m_similarWarmUpScheduled = false;
    const qint64 revision = m_scanRevision;
    const qint64 resetRevision = m_resetRevision;
    m_similarWarmUpRevision = revision;
    QPointer<FullLibraryScanViewModel> self(this);
    // All of it on a worker, over copies of the data and the labels as they are now. The
    // future is held in a variable: GCC 12 destroys awaited temporaries too early.
    QFuture<SimilarPhotos> grouping = QtConcurrent::run(
        &EngineWorkers::groupingPool(), [data = m_scanData, labels = m_enabledSourceLabels] { return groupSimilarPhotos(data, labels); });
    SimilarPhotos result = co_await grouping;
    if (!self)
        co_return;
    // Data that changed meanwhile makes the result stale: another warm-up groups the new
    // data, unless a scan runs, which warms the cache when it ends. After a reset of all
    // data there is nothing to summarise until something warms the cache anew.
    if (m_resetRevision != resetRevision)
        co_return;
    // Nor when one started on the new data already.
    if (m_scanRevision != revision) {
        if (!m_isScanning && m_similarWarmUpRevision != m_scanRevision)
            scheduleSimilarPhotosWarmUp();
        co_return;
    }

    m_duplicateGroupsCache.insert(rawValue(DuplicateMatchingCriteria::similarPhotos),
                                  DuplicateCacheEntry{revision, std::move(result.groups)});
    m_duplicateSummary = result.summary;
    emit duplicateSummaryChanged();
    emit duplicateGroupsCached();
}
