#include "engine/PeopleMatchIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Sixteen partial sums in four 4-float vectors, folded pairwise at the end: the additions
// do not wait on each other, and the order of every addition is fixed by this code rather
// than by the optimiser, so the result is the same on every build.
using Float4 = float __attribute__((vector_size(16)));
constexpr std::size_t step = 16;

Float4 load(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

float dotProduct(std::span<const float> a, std::span<const float> b)
{
    const std::size_t n = std::min(a.size(), b.size());
    Float4 p0 = {}, p1 = {}, p2 = {}, p3 = {};
    std::size_t i = 0;
    for (; i + step <= n; i += step) {
        p0 += load(&a[i]) * load(&b[i]);
        p1 += load(&a[i + 4]) * load(&b[i + 4]);
        p2 += load(&a[i + 8]) * load(&b[i + 8]);
        p3 += load(&a[i + 12]) * load(&b[i + 12]);
    }
    float rest = 0;
    for (; i < n; ++i)
        rest += a[i] * b[i];
    const Float4 folded = (p0 + p2) + (p1 + p3);
    return ((folded[0] + folded[2]) + (folded[1] + folded[3])) + rest;
}

float sumOfSquares(std::span<const float> a)
{
    return dotProduct(a, a);
}

struct PeopleMatchIndex::Face {
    std::span<const float> values;
    float norm;
};

void PeopleMatchIndex::clear()
{
    m_values.clear();
    m_offsets.clear();
    m_lengths.clear();
    m_norms.clear();
}

void PeopleMatchIndex::append(std::span<const float> embedding)
{
    m_offsets.push_back(m_values.size());
    m_lengths.push_back(embedding.size());
    m_values.insert(m_values.end(), embedding.begin(), embedding.end());
    m_norms.push_back(std::sqrt(sumOfSquares(embedding)));
}

void PeopleMatchIndex::update(int row, std::span<const float> embedding)
{
    const std::size_t offset = m_offsets[row];
    const std::size_t oldLength = m_lengths[row];
    if (embedding.size() != oldLength) {
        // A row that changes length moves every later row; people never change length
        // while a scan runs, so this is the rare path.
        const auto at = m_values.begin() + std::ptrdiff_t(offset);
        m_values.erase(at, at + std::ptrdiff_t(oldLength));
        m_values.insert(m_values.begin() + std::ptrdiff_t(offset), embedding.begin(), embedding.end());
        for (std::size_t r = std::size_t(row) + 1; r < m_offsets.size(); ++r)
            m_offsets[r] = m_offsets[r] - oldLength + embedding.size();
        m_lengths[row] = embedding.size();
    } else {
        std::copy(embedding.begin(), embedding.end(), m_values.begin() + std::ptrdiff_t(offset));
    }
    m_norms[row] = std::sqrt(sumOfSquares(embedding));
}

float PeopleMatchIndex::similarity(int row, const Face& face) const
{
    if (face.values.empty() || m_lengths[row] != face.values.size())
        return 0;
    const float dot = dotProduct(face.values, std::span(m_values).subspan(m_offsets[row], m_lengths[row]));
    const float denominator = m_norms[row] * face.norm;
    return denominator > 0 ? dot / denominator : 0;
}

float PeopleMatchIndex::similarity(int row, std::span<const float> face) const
{
    return similarity(row, Face{face, std::sqrt(sumOfSquares(face))});
}

int PeopleMatchIndex::bestMatch(std::span<const float> face) const
{
    if (size() == 0)
        return -1;
    const Face prepared{face, std::sqrt(sumOfSquares(face))};
    float best = -1;
    float runnerUp = -1;
    int candidate = -1;
    for (int row = 0; row < size(); ++row) {
        const float s = similarity(row, prepared);
        if (s > best) {
            runnerUp = best;
            best = s;
            candidate = row;
        } else {
            runnerUp = std::max(runnerUp, s);
        }
    }
    if (best < acceptanceThreshold)
        return -1;
    if (runnerUp < acceptanceThreshold)
        return candidate;
    return best - runnerUp >= separationMargin ? candidate : -1;
}
