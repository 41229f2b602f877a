// Matching one face against 10,000 people. Goal: under 0.2 ms.
#include "engine/PeopleMatchIndex.h"

#include "CheckedBenchmarkMain.h"

#include <random>

namespace {

const int peopleCount = benchSize(10000, 50);
constexpr int embeddingLength = 129;

// Draws each component independently and leaves the vector unscaled, so its squared length is
// about 129.
std::vector<float> randomEmbedding(std::mt19937& rng)
{
    std::normal_distribution<float> noise(0, 1);
    std::vector<float> v(embeddingLength);
    for (float& x : v)
        x = noise(rng);
    return v;
}

void BM_OneFaceAgainstPeople(benchmark::State& state)
{
    // The fixed seed gives the same people and the same noise in every run.
    std::mt19937 rng(1);
    PeopleMatchIndex index;
    std::vector<float> someone;
    for (int i = 0; i < peopleCount; ++i) {
        auto e = randomEmbedding(rng);
        if (i == peopleCount / 2)
            someone = e;
        index.append(e);
    }
    // A face near one person, so the full rule runs to an accepted match.
    std::normal_distribution<float> noise(0, 0.2f);
    // The shift adds about 129 × 0.04 = 5 to the squared distance from the planted person, while
    // strangers lie about 260 away, so the match is clear.
    for (float& x : someone)
        x += noise(rng);
    int match = -1;
    for (auto _ : state) {
        match = index.bestMatch(someone);
        benchmark::DoNotOptimize(match);
    }
    // Checked after the timed loop, so the comparison costs the measurement nothing.
    if (match != peopleCount / 2)
        benchmarkFailed(state, "the planted person was not matched");
    // Counts people compared, not searches.
    state.SetItemsProcessed(state.iterations() * peopleCount);
}
BENCHMARK(BM_OneFaceAgainstPeople)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runCheckedBenchmarks(argc, argv);
}
