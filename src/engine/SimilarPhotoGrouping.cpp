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

void uniteNearByBlocks(std::span<const quint64> values, int maxDistance, DisjointSets& sets)
{
    const int radius = maxDistance / blockCount;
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
            if (isNear(index.memberValues[p], index.memberValues[q], maxDistance))
                sets.unite(index.members[p], index.members[q]);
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

} // namespace

std::vector<std::vector<int>> groupSimilarHashes(std::span<const quint64> hashes, int maxDistance)
{
    const int count = int(hashes.size());
    if (count < 2)
        return {};
    maxDistance = std::max(maxDistance, 0);

    // Equal fingerprints are one value: bucket them by sorting, so the near search below
    // only ever sees distinct values.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return hashes[a] < hashes[b]; });
    std::vector<quint64> values;
    std::vector<int> valueOf(count);
    for (int i : order) {
        if (values.empty() || values.back() != hashes[i])
            values.push_back(hashes[i]);
        valueOf[i] = int(values.size()) - 1;
    }

    DisjointSets sets(int(values.size()));
    // Past a radius of 2 per block the probes outnumber the values themselves; such wide
    // distances are never asked for by the engine, so the plain scan serves them.
    if (maxDistance / blockCount <= 2)
        uniteNearByBlocks(values, maxDistance, sets);
    else
        uniteNearByAllPairs(values, maxDistance, sets);

    return collectGroups(count, [&](int i) { return sets.find(valueOf[i]); });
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

// Builds one fingerprint group again from its near links, nearest first, refusing every link
// that would put two photos of no shared person together. Each cluster keeps the photos with
// faces it holds, which are all a new link has to be checked against.
std::vector<std::vector<int>> splitByPeople(const std::vector<int>& group, std::span<const quint64> hashes,
                                            std::span<const PeopleOnPhoto> people, int maxDistance)
{
    struct Link {
        int distance;
        int a; // positions in `group`, a < b
        int b;
    };
    const int count = int(group.size());
    std::vector<Link> links;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) {
            const int distance = std::popcount(hashes[group[a]] ^ hashes[group[b]]);
            if (distance <= maxDistance && !apart(people[group[a]], people[group[b]]))
                links.push_back({distance, a, b});
        }
    std::sort(links.begin(), links.end(), [](const Link& x, const Link& y) {
        return std::tie(x.distance, x.a, x.b) < std::tie(y.distance, y.a, y.b);
    });

    DisjointSets sets(count);
    std::vector<std::vector<int>> withFaces(count); // by root: members with faces
    for (int i = 0; i < count; ++i)
        if (!people[group[i]].empty())
            withFaces[i].push_back(group[i]);
    for (const Link& link : links) {
        const int ra = sets.find(link.a);
        const int rb = sets.find(link.b);
        if (ra == rb)
            continue;
        bool compatible = true;
        for (int x : withFaces[ra]) {
            for (int y : withFaces[rb])
                if (apart(people[x], people[y])) {
                    compatible = false;
                    break;
                }
            if (!compatible)
                break;
        }
        if (!compatible)
            continue;
        sets.unite(ra, rb);
        const int root = sets.find(ra);
        const int other = root == ra ? rb : ra;
        withFaces[root].insert(withFaces[root].end(), withFaces[other].begin(), withFaces[other].end());
        withFaces[other] = {};
    }
    std::vector<std::vector<int>> parts = collectGroups(count, [&](int i) { return sets.find(i); });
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
