#pragma once

#include "services/records/PersonRecord.h"

#include <span>
#include <vector>

// Compares a face embedding with the representative embeddings of known people by cosine
// similarity, in 32-bit floats. The people are taken in the caller's order, which decides
// ties. Pure functions; any thread.

// Cosine similarity; 0 for an empty embedding, embeddings of different lengths, an
// all-zero embedding, or a result that is not a number.
float cosineSimilarity(std::span<const float> a, std::span<const float> b);

// The person the face belongs to: the most similar one, when its similarity is at least
// 0.72 and any other person at least as good as 0.72 is 0.03 or more behind. nullptr when
// none qualifies. The pointer is into people.
const PersonRecord* bestMatchingPerson(std::span<const float> embedding, std::span<const PersonRecord> people);

// The people within window of the most similar one, most similar first (equal ones in list
// order), at most limit of them; none when even the most similar is below minimumSimilarity.
std::vector<PersonRecord> similarPeople(std::span<const float> embedding, std::span<const PersonRecord> people,
                                        int limit, float minimumSimilarity, float window);
