// Similar-photo grouping of 100,000 fingerprints: random values plus planted clusters of
// near-duplicates. Goal: under 1 s. The all-pairs reference runs once in the same program
// so the speed-up is measured, not assumed. The engine groups with the people on each photo
// as well; that grouping is measured on the same fingerprints with faces on most photos, so
// that most planted clusters mix people and have to be split.
//
// One backdrop: a single group of 10,000 photos, half portraits of different people on one
// backdrop, half the backdrop without faces, all within a few bits of each other. Splitting it
// by people must stay near-linear. Goal: under 1 s and under 100 MB more peak memory than
// grouping the same fingerprints without people (peak_MB counters, measured per run).
#include "engine/SimilarPhotoGrouping.h"

#include "CheckedBenchmarkMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

const std::size_t photoCount = benchSize<std::size_t>(100000, 500);
constexpr int maxDistance = 8;

std::vector<quint64> plantedFingerprints()
{
    std::mt19937_64 rng(42);
    std::vector<quint64> hashes;
    hashes.reserve(photoCount);
    // A fifth of the library sits in clusters of 2 to 10 copies, each copy up to 8 bits
    // away from an earlier member, some exact copies among them.
    while (hashes.size() < photoCount / 5) {
        const std::size_t first = hashes.size();
        hashes.push_back(rng());
        const int copies = 1 + int(rng() % 9);
        for (int c = 0; c < copies; ++c) {
            quint64 h = hashes[first + rng() % (hashes.size() - first)];
            const int flips = int(rng() % (maxDistance + 1));
            for (int f = 0; f < flips; ++f)
                h ^= quint64(1) << (rng() % 64);
            hashes.push_back(h);
        }
    }
    while (hashes.size() < photoCount)
        hashes.push_back(rng());
    std::shuffle(hashes.begin(), hashes.end(), rng);
    return hashes;
}

const std::vector<quint64>& fingerprints()
{
    static const std::vector<quint64> hashes = plantedFingerprints();
    return hashes;
}

void BM_SimilarPhotoGroups(benchmark::State& state)
{
    const auto& hashes = fingerprints();
    std::size_t groups = 0;
    for (auto _ : state) {
        auto result = groupSimilarHashes(hashes, maxDistance);
        groups = result.size();
        benchmark::DoNotOptimize(result);
    }
    if (groups == 0)
        benchmarkFailed(state, "no planted cluster was grouped");
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_SimilarPhotoGroups)->Unit(benchmark::kMillisecond);

// Six photos in ten show one person, one in ten two, out of 5,000 people; the rest no one.
const std::vector<PeopleOnPhoto>& people()
{
    static const std::vector<PeopleOnPhoto> onPhotos = [] {
        std::mt19937_64 rng(7);
        std::vector<PeopleOnPhoto> all(photoCount);
        for (PeopleOnPhoto& onPhoto : all) {
            const int kind = int(rng() % 10);
            if (kind < 7)
                onPhoto.push_back(int(rng() % 5000));
            if (kind == 6)
                onPhoto.push_back(int(rng() % 5000));
            std::sort(onPhoto.begin(), onPhoto.end());
            onPhoto.erase(std::unique(onPhoto.begin(), onPhoto.end()), onPhoto.end());
        }
        return all;
    }();
    return onPhotos;
}

void BM_SimilarPhotoGroupsWithPeople(benchmark::State& state)
{
    const auto& hashes = fingerprints();
    const auto& onPhotos = people();
    std::size_t groups = 0;
    for (auto _ : state) {
        auto result = groupSimilarPhotos(hashes, onPhotos, maxDistance);
        groups = result.size();
        benchmark::DoNotOptimize(result);
    }
    if (groups == 0)
        benchmarkFailed(state, "no planted cluster was grouped");
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_SimilarPhotoGroupsWithPeople)->Unit(benchmark::kMillisecond);

// One run of each, timed side by side; fails loudly if the two disagree.
void BM_SpeedUpOverAllPairs(benchmark::State& state)
{
    const auto& hashes = fingerprints();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto fast = groupSimilarHashes(hashes, maxDistance);
        const auto t1 = Clock::now();
        const auto reference = groupSimilarHashesByAllPairs(hashes, maxDistance);
        const auto t2 = Clock::now();
        if (fast != reference) {
            benchmarkFailed(state, "grouping differs from the all-pairs reference");
            return;
        }
        const double fastSeconds = std::chrono::duration<double>(t1 - t0).count();
        const double allPairsSeconds = std::chrono::duration<double>(t2 - t1).count();
        state.counters["fast_s"] = fastSeconds;
        state.counters["all_pairs_s"] = allPairsSeconds;
        state.counters["speed_up"] = allPairsSeconds / fastSeconds;
    }
}
BENCHMARK(BM_SpeedUpOverAllPairs)->Iterations(1)->Unit(benchmark::kSecond);

const int backdropCount = benchSize(10000, 100);

// Portraits change some of the middle bits, where the face sits; the light changes a bit
// anywhere on the photos without faces. Every two photos are within 8 bits: one group.
const std::vector<quint64>& backdropFingerprints()
{
    static const std::vector<quint64> hashes = [] {
        std::mt19937_64 rng(2026);
        const quint64 backdrop = rng();
        std::vector<quint64> all;
        all.reserve(backdropCount);
        for (int i = 0; i < backdropCount; ++i) {
            quint64 h = backdrop;
            if (i % 2 == 0) {
                for (int flips = int(rng() % 4); flips > 0; --flips)
                    h ^= quint64(1) << (26 + rng() % 12);
            } else if (rng() % 2 == 0) {
                h ^= quint64(1) << (rng() % 64);
            }
            all.push_back(h);
        }
        return all;
    }();
    return hashes;
}

// Every portrait shows someone else.
const std::vector<PeopleOnPhoto>& backdropPeople()
{
    static const std::vector<PeopleOnPhoto> onPhotos = [] {
        std::vector<PeopleOnPhoto> all(backdropCount);
        for (int i = 0; i < backdropCount; i += 2)
            all[i] = {i / 2};
        return all;
    }();
    return onPhotos;
}

long statusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return -1;
}

// Peak resident memory of `work` above what was resident before it: the kernel's high-water
// mark is reset first.
template <typename Work>
double peakMegabytesOf(Work work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKilobytes("VmRSS:");
    work();
    return double(statusKilobytes("VmHWM:") - before) / 1024.0;
}

void BM_OneBackdropWithoutPeople(benchmark::State& state)
{
    const auto& hashes = backdropFingerprints();
    std::size_t groups = 0;
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, peakMegabytesOf([&] {
            auto result = groupSimilarHashes(hashes, maxDistance);
            groups = result.size();
            benchmark::DoNotOptimize(result);
        }));
    if (groups != 1)
        benchmarkFailed(state, "the backdrop is not one group");
    state.counters["groups"] = double(groups);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OneBackdropWithoutPeople)->Unit(benchmark::kMillisecond);

void BM_OneBackdropWithPeople(benchmark::State& state)
{
    const auto& hashes = backdropFingerprints();
    const auto& onPhotos = backdropPeople();
    std::size_t groups = 0;
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, peakMegabytesOf([&] {
            auto result = groupSimilarPhotos(hashes, onPhotos, maxDistance);
            groups = result.size();
            benchmark::DoNotOptimize(result);
        }));
    if (groups == 0)
        benchmarkFailed(state, "the backdrop made no group");
    state.counters["groups"] = double(groups);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OneBackdropWithPeople)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runCheckedBenchmarks(argc, argv);
}
