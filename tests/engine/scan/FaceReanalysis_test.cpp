#include "engine/FaceReanalysis.h"

#include "services/analysis/ImageAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QRectF left(0.10, 0.30, 0.30, 0.30);
const QRectF right(0.60, 0.30, 0.30, 0.30);
// The same faces as another version of the detector boxes them.
const QRectF leftAgain(0.12, 0.31, 0.28, 0.30);
const QRectF rightAgain(0.58, 0.29, 0.31, 0.32);

// A face of the new version whose embedding points along one axis.
DetectedFace newFace(int axis, QRectF box)
{
    DetectedFace face;
    face.embedding.assign(8, 0.0f);
    face.embedding[axis] = 1.0f;
    face.boundingBox = box;
    return face;
}

// Stored data of the old version, as the data is once it changed version: every photo to
// analyse again, the embeddings gone.
struct OldData {
    LibraryScanData data;

    void photo(const QString& id)
    {
        data.scannedAssetIDs.insert(id);
        data.photosToAnalyseAgain.insert(id);
    }
    QUuid person(const QString& name, const QList<std::pair<QString, QRectF>>& faces)
    {
        PersonRecord person{QUuid::createUuid(), name, {}, 0, faces.first().first, faces.first().second};
        for (const auto& [id, box] : faces) {
            photo(id);
            data.faces.append(FaceRecord{QUuid::createUuid(), person.id, id, box});
        }
        data.persons.append(person);
        return person.id;
    }
    const PersonRecord& named(const QString& name) const
    {
        return *std::find_if(data.persons.cbegin(), data.persons.cend(),
                             [&](const PersonRecord& p) { return p.name == name; });
    }
    QList<std::pair<QString, QRectF>> facesOf(const QUuid& personId) const
    {
        QList<std::pair<QString, QRectF>> found;
        for (const FaceRecord& face : data.faces)
            if (face.personID == personId)
                found.append({face.assetLocalIdentifier, face.boundingBox.value_or(QRectF())});
        return found;
    }
};

} // namespace

// Anna, with the faces of m1 and m2 the user merged into her; photo s, whose person the
// user deleted; Dan on g and h. The new descriptors find Anna's own faces alike and every
// other face different, and a face on s.
TEST(FaceReanalysis, NamesMergesAndDeletionsStayWhateverTheNewDescriptorsSay)
{
    OldData old;
    const QUuid anna = old.person("Anna", {{"a", left}, {"b", left}, {"c", left}, {"m1", left}, {"m2", right}});
    old.photo("s");
    const QUuid dan = old.person("Dan", {{"g", left}, {"h", right}});
    const QList<FaceRecord> faceIdsBefore = old.data.faces;
    const LibraryScanData before = old.data;

    FaceReanalysis reanalysis;
    const QList<std::tuple<QString, DetectedFace, QUuid>> found = {
        {"a", newFace(0, leftAgain), anna}, {"b", newFace(0, leftAgain), anna}, {"c", newFace(0, leftAgain), anna},
        {"m1", newFace(1, leftAgain), anna}, {"m2", newFace(2, rightAgain), anna}, {"s", newFace(3, leftAgain), {}},
        {"g", newFace(4, leftAgain), dan},    {"h", newFace(5, rightAgain), dan},
    };
    for (const auto& [photo, face, person] : found) {
        const QSet<QUuid> changed = reanalysis.apply(old.data, {face}, photo).changedPeople;
        EXPECT_EQ(changed, person.isNull() ? QSet<QUuid>() : QSet<QUuid>({person})) << photo.toStdString();
    }

    EXPECT_EQ(old.data.persons.size(), 2) << "nobody made, split, joined or removed";
    EXPECT_EQ(old.data.scannedAssetIDs, before.scannedAssetIDs);
    ASSERT_EQ(old.data.faces.size(), faceIdsBefore.size()) << "the face found on s stays deleted";
    for (qsizetype i = 0; i < faceIdsBefore.size(); ++i) {
        EXPECT_EQ(old.data.faces[i].id, faceIdsBefore[i].id);
        EXPECT_EQ(old.data.faces[i].personID, faceIdsBefore[i].personID);
    }
    using Faces = QList<std::pair<QString, QRectF>>;
    EXPECT_EQ(old.facesOf(anna), Faces({{"a", leftAgain}, {"b", leftAgain}, {"c", leftAgain}, {"m1", leftAgain},
                                        {"m2", rightAgain}}));
    EXPECT_EQ(old.facesOf(dan), Faces({{"g", leftAgain}, {"h", rightAgain}}));

    // The embeddings are the means of the new faces.
    const PersonRecord& a = old.named("Anna");
    EXPECT_EQ(a.id, anna);
    EXPECT_EQ(a.faceCount, 5);
    EXPECT_EQ(a.representativeEmbedding, std::vector<float>({0.6f, 0.2f, 0.2f, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a.representativeAssetID, "a");
    EXPECT_EQ(a.representativeFaceBox, leftAgain) << "the thumbnail follows its face to the new box";
    const PersonRecord& d = old.named("Dan");
    EXPECT_EQ(d.faceCount, 2);
    EXPECT_EQ(d.representativeEmbedding, std::vector<float>({0, 0, 0, 0, 0.5f, 0.5f, 0, 0}));
}

// The overlap rule: each stored face of the photo takes the new face whose box overlaps it
// most (at least 0.4 of their union), best pairs first, each face once.
TEST(FaceReanalysis, NewFacesTakeThePlaceOfTheStoredFacesTheyOverlapMost)
{
    const QRectF elsewhere(0.40, 0.70, 0.20, 0.20);
    const QRectF farOff(0.30, 0.05, 0.05, 0.05);
    const QRectF betweenBoth(0.35, 0.30, 0.30, 0.30); // overlaps either face too little
    struct Case {
        const char* name;
        QList<DetectedFace> found;
        QRectF annaAfter;
        QRectF danAfter;
        int annaAxis; // of her embedding afterwards; -1 for none
        int danAxis;
        int paired;
    } cases[] = {
        {"found in another order", {newFace(1, rightAgain), newFace(0, leftAgain)}, leftAgain, rightAgain, 0, 1, 2},
        {"a face nobody had, dropped", {newFace(0, leftAgain), newFace(2, elsewhere), newFace(1, rightAgain)},
         leftAgain, rightAgain, 0, 1, 2},
        {"one face no longer found", {newFace(1, rightAgain)}, left, rightAgain, -1, 1, 1},
        {"no face found at all", {}, left, right, -1, -1, 0},
        {"boxes that overlap too little", {newFace(0, betweenBoth), newFace(1, farOff)}, left, right, -1, -1, 0},
        // Two new faces on one stored face: the closer one takes it, the other is dropped.
        {"two on one", {newFace(0, QRectF(0.13, 0.33, 0.25, 0.25)), newFace(1, leftAgain)}, leftAgain, right, 1, -1, 1},
    };
    const auto axisOf = [](const PersonRecord& person) {
        const auto& e = person.representativeEmbedding;
        return e.empty() ? -1 : int(std::max_element(e.cbegin(), e.cend()) - e.cbegin());
    };
    for (const Case& c : cases) {
        OldData old;
        const QUuid anna = old.person("Anna", {{"p", left}});
        const QUuid dan = old.person("Dan", {{"p", right}});
        EXPECT_EQ(FaceReanalysis().apply(old.data, c.found, "p").pairedFaces, c.paired) << c.name;
        EXPECT_EQ(old.facesOf(anna), (QList<std::pair<QString, QRectF>>{{"p", c.annaAfter}})) << c.name;
        EXPECT_EQ(old.facesOf(dan), (QList<std::pair<QString, QRectF>>{{"p", c.danAfter}})) << c.name;
        EXPECT_EQ(axisOf(old.named("Anna")), c.annaAxis) << c.name;
        EXPECT_EQ(axisOf(old.named("Dan")), c.danAxis) << c.name;
    }
}

// The user merges, deletes and removes photos while the scan analyses: each photo goes by the
// data as it is when its faces arrive.
TEST(FaceReanalysis, ChangesMadeWhileItRunsAreFollowed)
{
    OldData old;
    const QUuid anna = old.person("Anna", {{"a1", left}, {"a2", left}});
    const QUuid ben = old.person("Ben", {{"b1", left}, {"b2", left}});
    const QUuid cleo = old.person("Cleo", {{"c1", left}, {"c2", left}});
    FaceReanalysis reanalysis;
    reanalysis.apply(old.data, {newFace(0, leftAgain)}, "a1");
    reanalysis.apply(old.data, {newFace(1, leftAgain)}, "b1");

    // Anna is deleted and Ben merged into Cleo: the rows of faces and people move.
    old.data.faces.removeIf([&](const FaceRecord& f) { return f.personID == anna; });
    old.data.persons.removeIf([&](const PersonRecord& p) { return p.id == anna; });
    for (FaceRecord& face : old.data.faces)
        if (face.personID == ben)
            face.personID = cleo;
    old.data.persons.removeIf([&](const PersonRecord& p) { return p.id == ben; });

    EXPECT_TRUE(reanalysis.apply(old.data, {newFace(0, leftAgain)}, "a2").changedPeople.isEmpty()) << "Anna stays deleted";
    EXPECT_EQ(reanalysis.apply(old.data, {newFace(2, leftAgain)}, "b2").changedPeople, QSet<QUuid>({cleo}));
    EXPECT_EQ(reanalysis.apply(old.data, {newFace(2, leftAgain)}, "c1").changedPeople, QSet<QUuid>({cleo}));
    using Faces = QList<std::pair<QString, QRectF>>;
    EXPECT_EQ(old.facesOf(cleo), Faces({{"b1", leftAgain}, {"b2", leftAgain}, {"c1", leftAgain}, {"c2", left}}));
    EXPECT_EQ(old.data.persons.size(), 1);
    EXPECT_EQ(old.named("Cleo").faceCount, 2) << "the faces of b2 and c1 found since";
}
