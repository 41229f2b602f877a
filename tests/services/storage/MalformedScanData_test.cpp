/*
 * Feeds damaged byte sequences to a PersistenceStore one at a time and checks that each ends in
 * the same recovery. corpus() builds the inputs, some typed out, some grown with repeated(), some
 * cut from a real encoding. For each input the test writes the bytes as scan-data.json, loads,
 * looks for the moved file, then saves and decodes again. The load has to come before the save,
 * since loading is what moves the bad file out of the way.
 */
#include "services/storage/PersistenceStore.h"

#include "StorageTestSupport.h"
#include "platform/settings/Settings.h"
#include "services/records/RecordJson.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

struct Malformed {
    const char* name;
    // A QByteArray made from a string literal ends at the first NUL, so the NUL case is built from
    // a count and a fill byte instead.
    QByteArray bytes;
};

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    // Reserving the full size first avoids regrowing the buffer: a million copies of the 11-byte
    // array element come to 11 MB.
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out.append(piece);
    return out;
}

std::vector<Malformed> corpus()
{
    const QByteArray valid = *encodeJson(sampleScanData(1, 20)).value;
    std::vector<Malformed> cases = {
        {"empty file", ""},
        {"whitespace only", " \n\t "},
        {"not JSON", "scan data"},
        {"NUL bytes", QByteArray(64, '\0')},
        {"top-level string", R"("scan-data")"},
        {"top-level array", "[]"},
        {"persons as object", R"({"persons":{}})"},
        {"faces holding nulls", R"({"faces":[null]})"},
        {"assetInfo as array", R"({"assetInfo":[]})"},
        {"fractional schema version", R"({"schemaVersion":2.5})"},
        {"schema version beyond 64 bits", R"({"schemaVersion":99999999999999999999})"},
        {"date beyond double", R"({"assetInfo":{"a":{"sourceLabel":"L","captureDate":1e400}}})"},
        {"hash as string", R"({"assetInfo":{"a":{"sourceLabel":"L","perceptualHash":"18446744073709551615"}}})"},
        {"hash beyond 64 bits", R"({"assetInfo":{"a":{"sourceLabel":"L","perceptualHash":18446744073709551616}}})"},
        {"invalid UTF-8 in a string", "{\"scannedAssetIDs\":[\"file:/\xff\xfe\"]}"},
        {"invalid UTF-8 in a key", "{\"assetInfo\":{\"\xc3\x28\":{\"sourceLabel\":\"L\"}}}"},
        {"lone surrogate escape", R"({"scannedAssetIDs":["\ud800"]})"},
        {"bad escape", R"({"scannedAssetIDs":["\x41"]})"},
        {"unterminated string", R"({"scannedAssetIDs":["abc)"},
        {"invalid literal under an unknown key", R"({"future":[tru,1]})"},
        {"nesting past 512 under an unknown key", "{\"x\":" + repeated("[", 600) + repeated("]", 600) + "}"},
        {"deep nesting", "{\"x\":" + repeated("[", 100000) + repeated("]", 100000) + "}"},
        {"deep nesting unterminated", repeated("[", 1000000)},
        {"huge array with one bad element at the end",
         "{\"scannedAssetIDs\":[" + repeated("\"file:\\/a\",", 1000000) + "1]}"},
        {"huge embedding of strings", "{\"persons\":[{\"representativeEmbedding\":[" + repeated("\"0\",", 200000) + "\"0\"]}]}"},
        {"trailing garbage", valid + "x"},
        {"two documents", valid + valid},
    };
    // Cuts leave one byte, a third, a half, and all but the last byte, so even a text that is a
    // single byte short has to be rejected.
    for (qsizetype cut : {qsizetype(1), valid.size() / 3, valid.size() / 2, valid.size() - 1})
        cases.push_back({"truncated", valid.left(cut)});
    return cases;
}

// Every malformed file takes the recovery path: empty data, the original kept byte for byte
// under another name, and a store that saves normally afterwards.
TEST(MalformedScanData, everyCaseIsMovedAsideIntactAndTheStoreRecovers)
{
    for (const Malformed& c : corpus()) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the count of moved files at exactly one.
        QTemporaryDir dir;
        Settings settings(dir.filePath("settings.ini"));
        const QString file = dir.filePath("data/scan-data.json");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("data")));
        ASSERT_TRUE(writeBytes(file, c.bytes));

        PersistenceStore store(settings, file);
        LogCapture log("Persistence");
        EXPECT_EQ(store.loadOnQueue(), LibraryScanData{});
        EXPECT_TRUE(log.contains(QtCriticalMsg, "Could not decode scan-data.json:"));

        const QStringList moved = QDir(dir.filePath("data")).entryList({"scan-data.unreadable-*.json"}, QDir::Files);
        ASSERT_EQ(moved.size(), 1);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both arrays, which can be
        // megabytes long.
        EXPECT_TRUE(readAll(dir.filePath("data/" + moved[0])) == c.bytes) << "the original is kept byte for byte";

        // Variant 2 differs from the variant 1 behind the truncated inputs, so the name read back
        // can only come from this save.
        store.save(sampleScanData(2));
        const auto reloaded = decodeJson<LibraryScanData>(readAll(file));
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(reloaded.value->persons[0].name, "variant 2");
    }
}

} // namespace
