/*
 * Scores a face embedding against each person's representative embedding and picks people from the
 * scores. bestMatchingPerson settles on one person or nobody in a single pass, while similarPeople
 * sorts all scores and returns copies of the leading records. Both lean on cosineSimilarity never
 * returning NaN, so a person with an unusable embedding scores 0 and leaves the comparisons
 * intact.
 */
#include "services/analysis/FaceMatching.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr float kThreshold = 0.72f;
constexpr float kMargin = 0.03f;

} // namespace

float cosineSimilarity(std::span<const float> a, std::span<const float> b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    float dot = 0;
    float squaresA = 0;
    float squaresB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        squaresA += a[i] * a[i];
        squaresB += b[i] * b[i];
    }
    // Two roots instead of one root of the product: sums of 1e20 each would multiply to 1e40,
    // beyond a float, while their roots give 1e20.
    const float denominator = std::sqrt(squaresB) * std::sqrt(squaresA);
    // Negated so that a NaN denominator is refused along with zero.
    if (!(denominator > 0))
        return 0;
    const float similarity = dot / denominator;
    // A NaN would break the ordering of candidates; a stored embedding can hold one.
    return std::isnan(similarity) ? 0.0f : similarity;
}

const PersonRecord* bestMatchingPerson(std::span<const float> embedding, std::span<const PersonRecord> people)
{
    float best = -1;
    float runnerUp = -1;
    const PersonRecord* candidate = nullptr;
    for (const PersonRecord& person : people) {
        const float s = cosineSimilarity(embedding, person.representativeEmbedding);
        if (s > best) {
            runnerUp = best;
            best = s;
            candidate = &person;
        } else {
            runnerUp = std::max(runnerUp, s);
        }
    }
    // With no people, best is still -1 and ends here.
    if (best < kThreshold)
        return nullptr;
    // Scores 0.80 and 0.78 are too close, so nobody is chosen; 0.74 and 0.71 give the first, as
    // 0.71 is no match by itself.
    if (runnerUp < kThreshold || best - runnerUp >= kMargin)
        return candidate;
    return nullptr;
}

std::vector<PersonRecord> similarPeople(std::span<const float> embedding, std::span<const PersonRecord> people,
                                        int limit, float minimumSimilarity, float window)
{
    std::vector<std::pair<float, const PersonRecord*>> scored;
    scored.reserve(people.size());
    for (const PersonRecord& person : people)
        scored.emplace_back(cosineSimilarity(embedding, person.representativeEmbedding), &person);
    std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    if (scored.empty() || scored.front().first < minimumSimilarity)
        return {};
    const float cutoff = scored.front().first - window;
    std::vector<PersonRecord> result;
    for (const auto& [similarity, person] : scored) {
        // The scores descend, so the first one below the cutoff ends the search. A limit of 0 or
        // less returns nobody.
        if (int(result.size()) >= limit || similarity < cutoff)
            break;
        result.push_back(*person);
    }
    return result;
}
