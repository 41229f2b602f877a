#pragma once

#include <span>
#include <vector>

// The people's representative embeddings in one contiguous array, each row with its norm
// cached, so that matching one face against thousands of people is one pass over memory.
// Rows are kept in the order of the people list; that order decides ties.
//
// Similarity is the cosine in 32-bit floats: 0 when the face is empty, when the lengths
// differ, or when either vector is all zeros.
class PeopleMatchIndex {
public:
    static constexpr float acceptanceThreshold = 0.72f;
    static constexpr float separationMargin = 0.03f;

    int size() const { return int(m_lengths.size()); }
    void clear();
    void append(std::span<const float> embedding);
    // Replaces one row, e.g. after the person's running mean moved.
    void update(int row, std::span<const float> embedding);

    // The row whose similarity is best, taken only when it reaches the threshold and no
    // other row that also reaches it lies within the margin; -1 otherwise. Rows are
    // scanned in order: a later row replaces the best only when strictly better, so an
    // exact tie leaves the earlier row best with the later one as a runner-up at distance 0.
    int bestMatch(std::span<const float> face) const;

    float similarity(int row, std::span<const float> face) const;
    // The similarity of every row, in row order; the same values similarity() gives.
    void similarities(std::span<const float> face, std::vector<float>& out) const;

private:
    struct Face;
    float similarity(int row, const Face& face) const;
    float cosine(float dot, int row, const Face& face) const;

    std::vector<float> m_values;     // all rows back to back
    std::vector<std::size_t> m_offsets;
    std::vector<std::size_t> m_lengths;
    std::vector<float> m_norms;      // square root of each row's sum of squares
    // Scratch for bestMatch, kept so matching allocates nothing; an index is used by one
    // thread at a time.
    mutable std::vector<float> m_scores;
};

// The dot product and the sum of squares, summed in one fixed order so every caller gets
// bit-identical results.
float dotProduct(std::span<const float> a, std::span<const float> b);
float sumOfSquares(std::span<const float> a);
