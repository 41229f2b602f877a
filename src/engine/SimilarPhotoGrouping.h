#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

// Groups 64-bit perceptual fingerprints into the connected components of the relation
// "differ in at most maxDistance bits", taken transitively. Returns every component with
// at least two members as a list of indices into `hashes`, each list ascending; the lists
// are ordered by their first index. Fewer than two fingerprints give no groups.
//
// Equal fingerprints are bucketed first, so only distinct values are ever compared; near
// pairs are then found by multi-index hashing: the 64 bits are cut into five blocks, and
// two values within maxDistance bits agree within maxDistance / 5 bits on at least one
// block, so probing the neighbouring keys of each block finds every pair without
// comparing all of them. A negative maxDistance is treated as 0. Pure; safe on any thread.
std::vector<std::vector<int>> groupSimilarHashes(std::span<const quint64> hashes, int maxDistance);

// The all-pairs reference the fast grouping must agree with: quadratic, for tests and for
// measuring the gain.
std::vector<std::vector<int>> groupSimilarHashesByAllPairs(std::span<const quint64> hashes, int maxDistance);
