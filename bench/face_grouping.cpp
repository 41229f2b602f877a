// Runs the real analysis and the exact grouping rule over the labelled face set beside the
// checkout (../shared/faces/lfw10) and the demo photos' faces, and prints the people found
// against the identities with pairwise precision and recall. Skips without the face set.
//
// Identities: the face nearest the centre of each labelled photo is that folder's person;
// any other face in it (a bystander) and every demo face is an identity of its own.
#include "BenchSize.h"
#include "services/analysis/FaceDetectionService.h"
#include "services/analysis/FaceEmbeddingService.h"
#include "services/analysis/FaceMatching.h"
#include "services/analysis/ImageAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <exception>
#include <map>

namespace {

// A smoke run takes the first photos of the first identities.
const int identityCount = benchSize(1000, 2);
// An upper limit: a folder with fewer photos is taken whole.
const int photosPerIdentity = benchSize(1000, 2);
const int demoPhotos = benchSize(6, 1);

// One detected face with its true identity, which is either a folder name or a label made for this
// face alone.
struct Face {
    std::vector<float> embedding;
    QString identity;
};

// Appends the photo's faces to the shared list and counts a photo that has none. The identity is
// used only when the photo is labelled, and then only for its most central face.
void analyse(const QString& path, const QString& identity, bool labelled, const FaceEmbeddingService& embedding,
             const FaceDetectionService& detection, std::vector<Face>& faces, int& photosWithoutFace)
{
    const QImage photo = downscaled(QImage(path), 1024).value_or(QImage());
    const ImageAnalysis analysis = analyzeImage(photo, embedding, detection);
    if (analysis.faces.empty())
        ++photosWithoutFace;
    size_t central = 0;
    // Starts above any squared distance possible in a photo measured from 0 to 1. A centre at
    // (0.6, 0.5) scores 0.01 and beats one at (0.2, 0.5) with 0.09; on a tie the earlier face
    // stays.
    double nearest = 1e9;
    for (size_t i = 0; i < analysis.faces.size(); ++i) {
        const QPointF c = analysis.faces[i].boundingBox.center() - QPointF(0.5, 0.5);
        if (QPointF::dotProduct(c, c) < nearest) {
            nearest = QPointF::dotProduct(c, c);
            central = i;
        }
    }
    for (size_t i = 0; i < analysis.faces.size(); ++i) {
        const bool own = labelled && i == central;
        // Path and face number make a label no other face shares, such as "sample1.jpg#0" after
        // its folder, so these faces never form a same-identity pair.
        faces.push_back({analysis.faces[i].embedding, own ? identity : QStringLiteral("%1#%2").arg(path).arg(i)});
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDir labelled(QStringLiteral(TRELVANE_SHARED_FACES "/lfw10"));
    if (!labelled.exists())
        return benchSkipped(qPrintable(QStringLiteral("no labelled face set at %1").arg(labelled.absolutePath())));
    try {
        const FaceEmbeddingService embedding;
        const FaceDetectionService detection;
        std::vector<Face> faces;
        int photos = 0;
        int withoutFace = 0;
        // Sorted by name, here and for the files, because the grouping below takes faces one after
        // another and its result can depend on their order.
        const QStringList people =
            labelled.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).mid(0, identityCount);
        for (const QString& person : people) {
            const QDir folder(labelled.filePath(person));
            for (const QString& file : folder.entryList({"*.jpg"}, QDir::Files, QDir::Name).mid(0, photosPerIdentity)) {
                analyse(folder.filePath(file), person, true, embedding, detection, faces, withoutFace);
                ++photos;
            }
        }
        // Must be taken before the demo photos are added: the faces below this index are the
        // labelled set's.
        const int labelledFaces = int(faces.size());
        for (int n = 1; n <= demoPhotos; ++n) {
            analyse(QStringLiteral(TRELVANE_SOURCE_DIR "/.deps/_vladmandic_face-api/demo/sample%1.jpg").arg(n), {},
                    false, embedding, detection, faces, withoutFace);
            ++photos;
        }

        // The scan's assignment: join the best matching person or start a new one.
        std::vector<PersonRecord> persons;
        // Runs parallel to the faces: entry i is the index in persons that face i was given.
        std::vector<int> personOf;
        for (const Face& face : faces) {
            // Null when nobody matches. The pointer leads into the vector, so it is turned into an
            // index at once; a later push_back may move the records.
            const PersonRecord* match = bestMatchingPerson(face.embedding, persons);
            if (match) {
                const auto index = match - persons.data();
                persons[size_t(index)].addEmbedding(face.embedding);
                personOf.push_back(int(index));
            } else {
                // The first face of a new person is its whole representative, hence the count of
                // one.
                PersonRecord person;
                person.representativeEmbedding = face.embedding;
                person.faceCount = 1;
                persons.push_back(std::move(person));
                personOf.push_back(int(persons.size()) - 1);
            }
        }

        // Pairs put together, pairs put together rightly, and pairs that belong together. If faces
        // of identities A, A, B all land in one person, these are 3, 1 and 1: precision 0.333,
        // recall 1.
        long samePerson = 0, sameBoth = 0, sameIdentity = 0;
        for (size_t a = 0; a < faces.size(); ++a) {
            // Starting after a visits each pair once and never pairs a face with itself; the work
            // grows with the square of the face count.
            for (size_t b = a + 1; b < faces.size(); ++b) {
                const bool person = personOf[a] == personOf[b];
                const bool identity = faces[a].identity == faces[b].identity;
                samePerson += person;
                sameIdentity += identity;
                sameBoth += person && identity;
            }
        }
        std::map<QString, int> identities;
        for (const Face& face : faces)
            ++identities[face.identity];
        // Keyed by person index, so its size is the number of persons that the labelled people's
        // faces are spread over.
        std::map<int, int> labelledPeople;
        for (int i = 0; i < labelledFaces; ++i) {
            // Bystanders carry a path label instead of a folder name and are left out here.
            if (people.contains(faces[size_t(i)].identity))
                ++labelledPeople[personOf[size_t(i)]];
        }
        std::printf("photos %d (%d without a face), faces %zu (%d from the labelled set)\n", photos, withoutFace,
                    faces.size(), labelledFaces);
        std::printf("people found %zu for %zu identities; the %lld labelled people's faces fall into %zu people\n",
                    persons.size(), identities.size(), static_cast<long long>(people.size()), labelledPeople.size());
        // With no pairs to judge, a ratio is reported as 1 instead of dividing by zero.
        std::printf("pairwise precision %.3f (%ld of %ld pairs put together), recall %.3f (%ld of %ld same-identity pairs)\n",
                    samePerson ? double(sameBoth) / samePerson : 1.0, sameBoth, samePerson,
                    sameIdentity ? double(sameBoth) / sameIdentity : 1.0, sameBoth, sameIdentity);
        if (labelledFaces == 0) {
            std::fprintf(stderr, "no face found in the labelled photos\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
