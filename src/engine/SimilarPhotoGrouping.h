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

// The people whose faces a photo holds, as ascending small ids; empty for a photo without faces.
using PeopleOnPhoto = std::vector<int>;

// The similar-photo groups when the people on the photos count too. Portraits of different
// people on one backdrop can have near fingerprints, so two photos that both hold faces and
// share no person never end up in one group: not linked directly, and not through other photos
// (one without faces, or one of both people). Groups in which no such pair meets are exactly
// those of groupSimilarHashes. A group that would hold such a pair is built again from its near
// links, nearest first, each link taken unless it would bring two such photos together; so a
// photo between two portraits joins the one it is nearer to. Equal fingerprints link first,
// each photo joining the first of their clusters that takes it; links of equal distance go in
// the order of the photos they start from. Only the near pairs the fingerprint index finds are
// linked, so a group of thousands of copies of one backdrop costs about as much as its size.
// `people` has one entry per fingerprint; results are ordered as groupSimilarHashes orders them.
std::vector<std::vector<int>> groupSimilarPhotos(std::span<const quint64> hashes, std::span<const PeopleOnPhoto> people,
                                                 int maxDistance);

// The all-pairs reference the fast grouping must agree with: quadratic, for tests and for
// measuring the gain.
std::vector<std::vector<int>> groupSimilarHashesByAllPairs(std::span<const quint64> hashes, int maxDistance);
