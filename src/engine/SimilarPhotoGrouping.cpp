#include "engine/SimilarPhotoGrouping.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>
#include <tuple>

namespace {

class DisjointSets {
public:
    explicit DisjointSets(int count) : m_parent(count), m_size(count, 1)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }

    int find(int x)
    {
        while (m_parent[x] != x) {
            m_parent[x] = m_parent[m_parent[x]];
            x = m_parent[x];
        }
        return x;
    }

    void unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (m_size[a] < m_size[b])
            std::swap(a, b);
        m_parent[b] = a;
        m_size[a] += m_size[b];
    }

private:
    std::vector<int> m_parent;
    std::vector<int> m_size;
};

bool isNear(quint64 a, quint64 b, int maxDistance)
{
    return std::popcount(a ^ b) <= maxDistance;
}

// Components of the original indices, given each index's set representative.
template <typename RootOf>
std::vector<std::vector<int>> collectGroups(int count, RootOf rootOf)
{
    std::vector<int> groupOfRoot(count, -1);
    std::vector<std::vector<int>> groups;
    for (int i = 0; i < count; ++i) {
        int& slot = groupOfRoot[rootOf(i)];
        if (slot < 0) {
            slot = int(groups.size());
            groups.emplace_back();
        }
        groups[slot].push_back(i);
    }
    std::erase_if(groups, [](const std::vector<int>& g) { return g.size() < 2; });
    return groups;
}

// Five blocks of 13, 13, 13, 13 and 12 bits: buckets of a few dozen values at a hundred
// thousand photos, and only the 13 one-bit neighbours of each key to probe at distance 8.
constexpr int blockCount = 5;
constexpr int blockStart[blockCount + 1] = {0, 13, 26, 39, 52, 64};

// Distinct values bucketed by one block: offsets into one array of value indices, with the
// values themselves beside them so a bucket is compared without leaving it.
struct BlockIndex {
    std::vector<int> start;
    std::vector<int> members;
    std::vector<quint64> memberValues;

    BlockIndex(std::span<const quint64> values, int shift, quint64 keyMask)
        : start(keyMask + 2, 0), members(values.size()), memberValues(values.size())
    {
        for (quint64 v : values)
            ++start[((v >> shift) & keyMask) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int i = 0; i < int(values.size()); ++i) {
            const int at = fill[(values[i] >> shift) & keyMask]++;
            members[at] = i;
            memberValues[at] = values[i];
        }
    }
};

// Whether a pair whose values differ in `difference` was already met in a block before
// `block`: each pair is then reported by the first block where it meets, and only there.
bool metInEarlierBlock(quint64 difference, int block, int radius)
{
    for (int earlier = 0; earlier < block; ++earlier) {
        const int width = blockStart[earlier + 1] - blockStart[earlier];
        if (std::popcount((difference >> blockStart[earlier]) & ((quint64(1) << width) - 1)) <= radius)
            return true;
    }
    return false;
}

constexpr std::size_t smallValueCount = 256;

// Calls visit(x, y, distance) once for every pair of distinct values within maxDistance bits,
// x < y as indices into `values`.
template <typename Visit>
void forEachNearPair(std::span<const quint64> values, int maxDistance, Visit visit)
{
    const int radius = maxDistance / blockCount;
    // Past a radius of 2 per block the probes outnumber the values themselves; such wide
    // distances are never asked for by the engine, so the plain scan serves them. So does a
    // handful of values: each block's index has eight thousand keys to lay out and walk.
    if (radius > 2 || values.size() <= smallValueCount) {
        for (int x = 0; x < int(values.size()); ++x)
            for (int y = x + 1; y < int(values.size()); ++y)
                if (const int distance = std::popcount(values[x] ^ values[y]); distance <= maxDistance)
                    visit(x, y, distance);
        return;
    }
    for (int block = 0; block < blockCount; ++block) {
        const int shift = blockStart[block];
        const int width = blockStart[block + 1] - shift;
        const quint64 keyMask = (quint64(1) << width) - 1;
        // Every non-zero key offset with at most `radius` bits: the neighbours of a key.
        std::vector<quint64> offsets;
        for (quint64 m = 1; m <= keyMask; ++m)
            if (std::popcount(m) <= radius)
                offsets.push_back(m);

        const BlockIndex index(values, shift, keyMask);
        const auto testPair = [&](int p, int q) {
            const quint64 difference = index.memberValues[p] ^ index.memberValues[q];
            const int distance = std::popcount(difference);
            if (distance > maxDistance || metInEarlierBlock(difference, block, radius))
                return;
            const int x = index.members[p], y = index.members[q];
            visit(std::min(x, y), std::max(x, y), distance);
        };
        for (quint64 key = 0; key <= keyMask; ++key) {
            const int begin = index.start[key], end = index.start[key + 1];
            if (begin == end)
                continue;
            for (int p = begin; p < end; ++p)
                for (int q = p + 1; q < end; ++q)
                    testPair(p, q);
            // Each pair of neighbouring keys once, from the smaller key.
            for (quint64 offset : offsets) {
                const quint64 other = key ^ offset;
                if (other < key)
                    continue;
                for (int p = begin; p < end; ++p)
                    for (int q = index.start[other], qEnd = index.start[other + 1]; q < qEnd; ++q)
                        testPair(p, q);
            }
        }
    }
}

void uniteNearByAllPairs(std::span<const quint64> values, int maxDistance, DisjointSets& sets)
{
    for (int x = 0; x < int(values.size()); ++x)
        for (int y = x + 1; y < int(values.size()); ++y)
            if (isNear(values[x], values[y], maxDistance))
                sets.unite(x, y);
}

// Equal fingerprints as one value each: the distinct values in ascending order, and for each
// input its value's index.
struct DistinctValues {
    std::vector<quint64> values;
    std::vector<int> valueOf;

    template <typename HashOf>
    DistinctValues(int count, HashOf hashOf) : valueOf(count)
    {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return hashOf(a) < hashOf(b); });
        for (int i : order) {
            if (values.empty() || values.back() != hashOf(i))
                values.push_back(hashOf(i));
            valueOf[i] = int(values.size()) - 1;
        }
    }
};

} // namespace

std::vector<std::vector<int>> groupSimilarHashes(std::span<const quint64> hashes, int maxDistance)
{
    const int count = int(hashes.size());
    if (count < 2)
        return {};
    maxDistance = std::max(maxDistance, 0);

    // Equal fingerprints are one value, so the near search only ever sees distinct values.
    const DistinctValues distinct(count, [&](int i) { return hashes[i]; });
    DisjointSets sets(int(distinct.values.size()));
    forEachNearPair(distinct.values, maxDistance, [&](int x, int y, int) { sets.unite(x, y); });
    return collectGroups(count, [&](int i) { return sets.find(distinct.valueOf[i]); });
}

std::vector<std::vector<int>> groupSimilarHashesByAllPairs(std::span<const quint64> hashes, int maxDistance)
{
    const int count = int(hashes.size());
    if (count < 2)
        return {};
    DisjointSets sets(count);
    uniteNearByAllPairs(hashes, std::max(maxDistance, 0), sets);
    return collectGroups(count, [&](int i) { return sets.find(i); });
}

namespace {

bool sharePerson(const PeopleOnPhoto& a, const PeopleOnPhoto& b)
{
    // Both ascending: one merge pass.
    auto x = a.begin(), y = b.begin();
    while (x != a.end() && y != b.end()) {
        if (*x == *y)
            return true;
        if (*x < *y)
            ++x;
        else
            ++y;
    }
    return false;
}

// Two photos that may never share a group.
bool apart(const PeopleOnPhoto& a, const PeopleOnPhoto& b)
{
    return !a.empty() && !b.empty() && !sharePerson(a, b);
}

// Whether every two photos with faces in the group share someone. One person on all of them is
// the usual answer (a burst of one person) and is found without comparing pairs.
bool peopleAgree(const std::vector<int>& group, std::span<const PeopleOnPhoto> people)
{
    std::vector<int> withFaces;
    for (int i : group)
        if (!people[i].empty())
            withFaces.push_back(i);
    if (withFaces.size() < 2)
        return true;
    PeopleOnPhoto common = people[withFaces.front()];
    for (int i : withFaces) {
        PeopleOnPhoto kept;
        std::set_intersection(common.begin(), common.end(), people[i].begin(), people[i].end(),
                              std::back_inserter(kept));
        common.swap(kept);
        if (common.empty())
            break;
    }
    if (!common.empty())
        return true;
    for (std::size_t x = 0; x < withFaces.size(); ++x)
        for (std::size_t y = x + 1; y < withFaces.size(); ++y)
            if (apart(people[withFaces[x]], people[withFaces[y]]))
                return false;
    return true;
}

// The clusters of a group being built again: who is on their photos, kept by root.
class PeopleClusters {
public:
    PeopleClusters(const std::vector<int>& group, std::span<const PeopleOnPhoto> people)
        : m_people(people)
        , m_sets(int(group.size()))
        , m_withFaces(group.size())
        , m_common(group.size())
        , m_seen(group.size(), 0)
    {
        for (std::size_t i = 0; i < group.size(); ++i)
            if (!people[group[i]].empty()) {
                m_withFaces[i].push_back(group[i]);
                m_common[i] = people[group[i]];
            }
    }

    int find(int position) { return m_sets.find(position); }

    // Joins the clusters of two roots unless that would bring two photos of no shared person
    // together; whether they are one cluster now.
    bool join(int a, int b)
    {
        if (a == b)
            return true;
        if (!compatible(a, b))
            return false;
        m_sets.unite(a, b);
        const int root = m_sets.find(a);
        const int other = root == a ? b : a;
        if (m_withFaces[root].empty()) {
            m_common[root] = std::move(m_common[other]);
        } else if (!m_withFaces[other].empty()) {
            PeopleOnPhoto common;
            std::set_intersection(m_common[root].begin(), m_common[root].end(), m_common[other].begin(),
                                  m_common[other].end(), std::back_inserter(common));
            m_common[root] = std::move(common);
        }
        m_withFaces[root].insert(m_withFaces[root].end(), m_withFaces[other].begin(), m_withFaces[other].end());
        m_withFaces[other] = {};
        m_common[other] = {};
        return true;
    }

    // One root per cluster among `positions`, in their order.
    void dedupeRoots(std::vector<int>& positions)
    {
        ++m_stamp;
        std::size_t kept = 0;
        for (int position : positions) {
            const int root = m_sets.find(position);
            if (m_seen[root] == m_stamp)
                continue;
            m_seen[root] = m_stamp;
            positions[kept++] = root;
        }
        positions.resize(kept);
    }

private:
    bool compatible(int a, int b) const
    {
        if (m_withFaces[a].empty() || m_withFaces[b].empty())
            return true;
        // Someone on every photo of both: the usual case (a burst of one person), no pairs compared.
        if (sharePerson(m_common[a], m_common[b]))
            return true;
        for (int x : m_withFaces[a])
            for (int y : m_withFaces[b])
                if (apart(m_people[x], m_people[y]))
                    return false;
        return true;
    }

    std::span<const PeopleOnPhoto> m_people;
    DisjointSets m_sets;
    std::vector<std::vector<int>> m_withFaces; // by root: its photos with faces
    std::vector<PeopleOnPhoto> m_common;        // by root: the people on all of those
    std::vector<int> m_seen;
    int m_stamp = 0;
};

// Builds one fingerprint group again from its near links, nearest first, refusing every link
// that would put two photos of no shared person together. Photos with one fingerprint are one
// value, and links run between values: equal fingerprints first, each photo joining the first
// cluster of its value that takes it; then the near pairs of distinct values that the
// fingerprint index finds, nearest first, each joining the clusters on its two ends that
// agree. A group of thousands of copies of one backdrop so stays near-linear.
std::vector<std::vector<int>> splitByPeople(const std::vector<int>& group, std::span<const quint64> hashes,
                                            std::span<const PeopleOnPhoto> people, int maxDistance)
{
    const int count = int(group.size());
    const DistinctValues distinct(count, [&](int position) { return hashes[group[position]]; });
    const int valueCount = int(distinct.values.size());
    // Per value, one photo of each of its clusters, in the order of their first photos.
    std::vector<std::vector<int>> clustersOf(valueCount);
    PeopleClusters clusters(group, people);
    for (int position = 0; position < count; ++position) {
        std::vector<int>& own = clustersOf[distinct.valueOf[position]];
        const auto joined = std::find_if(own.begin(), own.end(), [&](int member) {
            return clusters.join(clusters.find(member), clusters.find(position));
        });
        if (joined == own.end())
            own.push_back(position);
    }

    struct Link {
        int distance;
        int first; // the first photo of the value whose first photo comes first
        int second;
        int x;     // the two values
        int y;
    };
    std::vector<int> firstOf(valueCount, count);
    for (int position = count - 1; position >= 0; --position)
        firstOf[distinct.valueOf[position]] = position;
    std::vector<Link> links;
    forEachNearPair(distinct.values, maxDistance, [&](int x, int y, int distance) {
        const auto [first, second] = std::minmax(firstOf[x], firstOf[y]);
        links.push_back({distance, first, second, x, y});
    });
    std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) {
        return std::tie(a.distance, a.first, a.second) < std::tie(b.distance, b.first, b.second);
    });
    for (const Link& link : links) {
        std::vector<int>& ofX = clustersOf[link.x];
        std::vector<int>& ofY = clustersOf[link.y];
        clusters.dedupeRoots(ofX);
        clusters.dedupeRoots(ofY);
        for (int a : ofX)
            for (int b : ofY)
                clusters.join(clusters.find(a), clusters.find(b));
    }

    std::vector<std::vector<int>> parts = collectGroups(count, [&](int i) { return clusters.find(i); });
    for (auto& part : parts)
        for (int& position : part)
            position = group[position];
    return parts;
}

} // namespace

std::vector<std::vector<int>> groupSimilarPhotos(std::span<const quint64> hashes, std::span<const PeopleOnPhoto> people,
                                                 int maxDistance)
{
    std::vector<std::vector<int>> groups = groupSimilarHashes(hashes, maxDistance);
    maxDistance = std::max(maxDistance, 0);
    std::vector<std::vector<int>> result;
    result.reserve(groups.size());
    bool split = false;
    for (std::vector<int>& group : groups) {
        if (peopleAgree(group, people)) {
            result.push_back(std::move(group));
            continue;
        }
        split = true;
        for (std::vector<int>& part : splitByPeople(group, hashes, people, maxDistance))
            result.push_back(std::move(part));
    }
    if (split)
        std::sort(result.begin(), result.end(), [](const auto& x, const auto& y) { return x.front() < y.front(); });
    return result;
}
