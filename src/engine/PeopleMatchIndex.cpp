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

namespace {

// Two rows against one face, the face loaded once for both; each row's sums are formed in
// exactly dotProduct's order, so the results are bit for bit the same.
void dotProductPair(const float* a, const float* b0, const float* b1, std::size_t n, float& d0, float& d1)
{
    Float4 p0 = {}, p1 = {}, p2 = {}, p3 = {};
    Float4 q0 = {}, q1 = {}, q2 = {}, q3 = {};
    std::size_t i = 0;
    for (; i + step <= n; i += step) {
        const Float4 a0 = load(a + i), a1 = load(a + i + 4), a2 = load(a + i + 8), a3 = load(a + i + 12);
        p0 += a0 * load(b0 + i);
        p1 += a1 * load(b0 + i + 4);
        p2 += a2 * load(b0 + i + 8);
        p3 += a3 * load(b0 + i + 12);
        q0 += a0 * load(b1 + i);
        q1 += a1 * load(b1 + i + 4);
        q2 += a2 * load(b1 + i + 8);
        q3 += a3 * load(b1 + i + 12);
    }
    float rest0 = 0, rest1 = 0;
    for (; i < n; ++i) {
        rest0 += a[i] * b0[i];
        rest1 += a[i] * b1[i];
    }
    const Float4 f0 = (p0 + p2) + (p1 + p3);
    const Float4 f1 = (q0 + q2) + (q1 + q3);
    d0 = ((f0[0] + f0[2]) + (f0[1] + f0[3])) + rest0;
    d1 = ((f1[0] + f1[2]) + (f1[1] + f1[3])) + rest1;
}

} // namespace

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
    return cosine(dotProduct(face.values, std::span(m_values).subspan(m_offsets[row], m_lengths[row])), row, face);
}

float PeopleMatchIndex::cosine(float dot, int row, const Face& face) const
{
    const float denominator = m_norms[row] * face.norm;
    if (!(denominator > 0))
        return 0;
    const float s = dot / denominator;
    // A stored embedding may hold a NaN; it must not take part in the ordering.
    return std::isnan(s) ? 0.0f : s;
}

void PeopleMatchIndex::similarities(std::span<const float> face, std::vector<float>& out) const
{
    out.resize(std::size_t(size()));
    const Face prepared{face, std::sqrt(sumOfSquares(face))};
    const std::size_t n = face.size();
    int row = 0;
    for (; row + 1 < size(); row += 2) {
        if (n == 0 || m_lengths[row] != n || m_lengths[row + 1] != n) {
            out[row] = similarity(row, prepared);
            out[row + 1] = similarity(row + 1, prepared);
            continue;
        }
        float d0 = 0, d1 = 0;
        dotProductPair(face.data(), &m_values[m_offsets[row]], &m_values[m_offsets[row + 1]], n, d0, d1);
        out[row] = cosine(d0, row, prepared);
        out[row + 1] = cosine(d1, row + 1, prepared);
    }
    if (row < size())
        out[row] = similarity(row, prepared);
}

float PeopleMatchIndex::similarity(int row, std::span<const float> face) const
{
    return similarity(row, Face{face, std::sqrt(sumOfSquares(face))});
}

int PeopleMatchIndex::bestMatch(std::span<const float> face) const
{
    if (size() == 0)
        return -1;
    std::vector<float>& scores = m_scores;
    similarities(face, scores);
    float best = -1;
    float runnerUp = -1;
    int candidate = -1;
    for (int row = 0; row < size(); ++row) {
        const float s = scores[row];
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
