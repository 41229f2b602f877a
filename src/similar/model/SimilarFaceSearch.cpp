/*
 * Takes one photo through a similar-face search: decode it, load the analyzer, find its largest
 * face, embed that face, match it to known people and score those people's stored photos. search()
 * resets the fields and hands over to runSearch(), which ends in fail() or publish() unless the
 * search was overtaken. Slow steps run on a private thread pool and are awaited, and model fields
 * are touched only between awaits. Since the model may be destroyed or another search begun during
 * an await, the generation number and a QPointer are checked after each one before anything is
 * written.
 */
#include "similar/model/SimilarFacesViewModel.h"

#include "engine/DuplicateKeys.h"
#include "platform/async/BoundedTaskGroup.h"
#include "platform/async/WorkerPools.h"
#include "services/analysis/FaceMatching.h"
#include "services/analysis/ImageAnalysis.h"
#include "services/records/PersonName.h"
#include "similar/model/PhotoScoring.h"
#include "similar/model/SimilarFaceAnalyzer.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <type_traits>

// The search pipeline of SimilarFacesViewModel: decoding the query, the model load, the
// query face and the pool that scores the candidates.

Q_LOGGING_CATEGORY(lcSimilar, "trelvane.similar")

namespace {

// Similar people: at most 5, the best at least 0.6, the rest within 0.1 of it.
constexpr int matchLimit = 5;
// With a best match of 0.72, another person needs about 0.62 to be searched too; with a best match
// of 0.58 nobody is matched and the search fails.
constexpr float matchMinimum = 0.6f;
constexpr float matchWindow = 0.1f;
// With 25 candidates the status text changes after 10 and after 20, then publish() replaces it.
constexpr int progressEvery = 10;

// The two decodes can differ in outcome: a preview may exist where the full image does not. The
// search then shows the preview and still fails.
struct QueryImages {
    std::optional<QImage> image;
    std::optional<QImage> preview;
};

// What blocking work gave: its value, or what it threw.
template <typename T>
struct WorkOutcome {
    // Test this member, not error, to tell success from failure: an exception may carry an empty
    // message.
    std::optional<T> value;
    QString error;
};

// The search's blocking work: decoding, the model load, detection and embeddings. Not Qt's
// global pool, which Qt paints large images with, and one the application waits for at exit.
QThreadPool& searchPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("similar-search"), QThread::idealThreadCount());
    return *pool;
}

// Runs blocking work on the search's pool and awaits it; nothing it throws reaches the caller.
template <typename Work>
QCoro::Task<WorkOutcome<std::invoke_result_t<Work>>> offGuiThread(Work work)
{
    using T = std::invoke_result_t<Work>;
    // The callable is moved into the task, so it must own what it uses; the awaiting coroutine may
    // belong to a model that dies meanwhile. It is called as const and must return a value, since
    // std::optional<void> does not exist.
    QFuture<WorkOutcome<T>> future = QtConcurrent::run(&searchPool(), [work = std::move(work)]() -> WorkOutcome<T> {
        try {
            return {work(), {}};
        } catch (const std::exception& e) {
            return {std::nullopt, QString::fromUtf8(e.what())};
        } catch (...) {
            return {std::nullopt, QStringLiteral("unknown exception")};
        }
    });
    WorkOutcome<T> outcome = co_await future;
    co_return outcome;
}

// The photo and the boxes of its matched faces: what its embeddings depend on.
QString embeddingKey(const QString& identifier, const QList<FaceRecord>& faces)
{
    // 17 significant digits bring a double back exactly, so boxes that differ in the last bit get
    // different keys. A face without a box still adds its line break, which keeps the count and
    // order of faces in the key: "a.jpg" with the box 0.5 0.25 0.125 0.25 and then a face without
    // one gives "a.jpg\n0.5 0.25 0.125 0.25\n".
    QString key = identifier;
    for (const FaceRecord& face : faces) {
        key += QLatin1Char('\n');
        if (const auto& box = face.boundingBox)
            key += QStringLiteral("%1 %2 %3 %4").arg(box->x(), 0, 'g', 17).arg(box->y(), 0, 'g', 17)
                       .arg(box->width(), 0, 'g', 17).arg(box->height(), 0, 'g', 17);
    }
    return key;
}

// Counted in photos, not faces. There is no eviction order: the insert that finds the cache full
// empties it first.
constexpr qsizetype embeddingCacheLimit = 50000;

} // namespace

// Embeddings by embeddingKey(), all belonging to one scan revision. Declared outside the unnamed
// namespace because the model's header names the type. It has no lock: scoreCandidate() reads and
// writes it only in the coroutine, never in the work it sends to the pool.
struct CandidateEmbeddingCache {
    qint64 revision = -1;
    QHash<QString, FaceEmbeddings> byKey;
};

namespace {

// Scores one candidate; touches nothing of the model, which may be gone before it ends.
QCoro::Task<std::optional<SimilarFacesViewModel::Result>>
scoreCandidate(QString identifier, QList<FaceRecord> faces, std::shared_ptr<const std::vector<float>> query,
               std::shared_ptr<const SimilarFaceAnalyzer> analyzer, ImageSourceService images,
               std::shared_ptr<CandidateEmbeddingCache> cache, CancellationToken cancellation)
{
    // All parameters are taken by value, since the coroutine's frame outlives the call that
    // started it and possibly the model too.
    const QString key = embeddingKey(identifier, faces);
    std::optional<FaceEmbeddings> embeddings;
    if (const auto cached = cache->byKey.constFind(key); cached != cache->byKey.cend()) {
        embeddings = *cached;
    } else {
        const double side = SimilarFacesViewModel::candidateMaxDimension;
        auto loading = images.image(identifier, QSizeF(side, side), cancellation);
        const std::optional<QImage> image = co_await loading;
        // An empty result means the photo could not be scored. runSearch() still counts it as
        // compared but adds nothing to the results.
        if (!image)
            co_return std::nullopt;
        QFuture<std::optional<FaceEmbeddings>> embedding = QtConcurrent::run(
            &searchPool(), [image = *image, faces, analyzer] { return faceEmbeddings(image, faces, *analyzer); });
        embeddings = co_await embedding;
        if (!embeddings)
            co_return std::nullopt;
        if (cache->byKey.size() >= embeddingCacheLimit)
            cache->byKey.clear();
        // The cache is the one this search began with. If a newer scan revision has replaced it in
        // the model, this insert goes into the old one and cannot mix with the new entries.
        cache->byKey.insert(key, *embeddings);
    }
    const std::optional<double> score = bestSimilarity(*embeddings, *query);
    if (!score)
        co_return std::nullopt;
    co_return SimilarFacesViewModel::Result{identifier, *score};
}

QString comparingText(qsizetype candidates, const QString& name)
{
    return QStringLiteral("Comparing against %1 photo(s) of %2...").arg(candidates).arg(shownPersonName(name));
}

QString progressText(int completed, qsizetype candidates)
{
    return QStringLiteral("Compared %1 of %2 photo(s)...").arg(completed).arg(candidates);
}

QString finishedText(qsizetype results, const QString& name)
{
    return QStringLiteral("%1 photo(s) of %2 found.").arg(results).arg(shownPersonName(name));
}

// Candidate identifiers in code-point order of their composed forms.
QStringList sortedIdentifiers(const QList<QString>& identifiers)
{
    // The sort key is computed once per identifier instead of in each comparison, and equal keys
    // fall back to the identifier itself. QHash gives its keys in no fixed order, so without this
    // sort the order in which candidates are queued could differ between runs.
    QList<std::pair<std::u32string, QString>> keyed;
    keyed.reserve(identifiers.size());
    for (const QString& identifier : identifiers)
        keyed.append({identifierOrderKey(identifier), identifier});
    std::sort(keyed.begin(), keyed.end());
    QStringList sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

} // namespace

QCoro::Task<> SimilarFacesViewModel::search(QString imagePath)
{
    if (m_isSearching)
        co_return;
    // Raised before the first await, so whatever an earlier search still has in flight is stale
    // from here on. That can happen although the guard above passed: reset() clears m_isSearching
    // at once while the old search is still winding down.
    const quint64 generation = ++m_searchGeneration;
    m_renamesDuringSearch.clear();
    setIsSearching(true);
    setAllResults({});
    setRemovedIdentifiers({});
    setSelectedForExport({});
    setMatchedPersonName(std::nullopt);
    setQueryImagePath(imagePath);
    setQueryThumbnail({});
    setStatusText(QStringLiteral("Analyzing photo..."));

    QPointer<SimilarFacesViewModel> self(this);
    try {
        auto running = runSearch(generation, imagePath);
        co_await running;
    } catch (const std::exception& e) {
        qCWarning(lcSimilar) << "search failed:" << e.what();
        // The pointer is tested first because isCurrent() reads a member. A stale search is logged
        // but must not overwrite the status of the one that replaced it.
        if (self && isCurrent(generation))
            fail(QStringLiteral("Couldn't analyze the face in that photo."));
    } catch (...) {
        qCWarning(lcSimilar) << "search failed";
        if (self && isCurrent(generation))
            fail(QStringLiteral("Couldn't analyze the face in that photo."));
    }
}

// Returns early without touching m_isSearching when superseded: by then the flag belongs to the
// newer search or has been cleared by reset().
QCoro::Task<> SimilarFacesViewModel::runSearch(quint64 generation, QString imagePath)
{
    QPointer<SimilarFacesViewModel> self(this);
    // Stale once the model is gone or a newer search or a reset took over.
    const auto superseded = [&] { return !self || !isCurrent(generation) || !m_engine; };

    auto decoding = offGuiThread([imagePath] {
        QueryImages images;
        images.image = ImageSourceService::decodeThumbnail(imagePath, queryMaxDimension);
        // The preview comes from the decoded image rather than a second read of the file;
        // the file is read again only when the full decode failed.
        images.preview = images.image ? downscaled(*images.image, previewMaxDimension)
                                      : ImageSourceService::decodeThumbnail(imagePath, previewMaxDimension);
        return images;
    });
    const WorkOutcome<QueryImages> decoded = co_await decoding;
    if (superseded())
        co_return;
    // Decoding that threw is treated like decoding that gave nothing, so both end in the same
    // message below.
    const QueryImages images = decoded.value.value_or(QueryImages{});
    if (images.preview)
        setQueryThumbnail(*images.preview);
    if (!images.image) {
        fail(QStringLiteral("Couldn't open that image."));
        co_return;
    }

    auto loading = analyzer();
    const AnalyzerLoad loaded = co_await loading;
    if (superseded())
        co_return;
    if (!loaded.analyzer) {
        qCWarning(lcSimilar) << "face-matching model:" << loaded.error;
        fail(QStringLiteral("Couldn't load the face-matching model."));
        co_return;
    }
    // This local share keeps the networks alive for the work below even if the model goes away.
    const std::shared_ptr<const SimilarFaceAnalyzer> analyzer = loaded.analyzer;

    const QImage image = *images.image;
    auto detecting = offGuiThread([analyzer, image] { return analyzer->detectFaces(image); });
    const WorkOutcome<std::vector<FaceObservation>> detected = co_await detecting;
    if (superseded())
        co_return;
    // A failed detection becomes an empty list and gets the same message as a photo without faces;
    // only the log tells them apart. An index is chosen only from a list that exists, which is why
    // detected.value is dereferenced below without a test.
    const std::optional<std::size_t> chosen = largestFace(detected.value.value_or(std::vector<FaceObservation>{}));
    if (!chosen) {
        if (!detected.value)
            qCWarning(lcSimilar) << "query detection failed:" << detected.error;
        fail(QStringLiteral("No face found in that photo."));
        co_return;
    }

    const std::optional<QImage> crop = cropFace(image, (*detected.value)[*chosen].boundingBox, similarFacePadding);
    if (!crop || crop->isNull()) {
        fail(QStringLiteral("Couldn't analyze the face in that photo."));
        co_return;
    }
    auto embedding = offGuiThread([analyzer, face = *crop] { return analyzer->embedding(face); });
    const WorkOutcome<std::vector<float>> embedded = co_await embedding;
    if (superseded())
        co_return;
    // When the embedding exists but is not finite, the logged error is empty.
    if (!embedded.value || !isFiniteEmbedding(*embedded.value)) {
        qCWarning(lcSimilar) << "query embedding failed:" << embedded.error;
        fail(QStringLiteral("Couldn't analyze the face in that photo."));
        co_return;
    }
    const auto query = std::make_shared<const std::vector<float>>(*embedded.value);

    // From here to the first wait of the scoring loop nothing is awaited, so people, faces and
    // scan revision are read in one turn of the event loop and m_engine needs no further check.
    const std::vector<PersonRecord> people =
        similarPeople(*query, m_engine->people(), matchLimit, matchMinimum, matchWindow);
    if (people.empty()) {
        fail(QStringLiteral("No matching person found in your library yet. Try scanning more photos first."));
        co_return;
    }
    // Only the first person gives the name for the screen and the export folder, though the photos
    // of all matched people are scored and counted.
    const QString personName = people.front().name;
    setMatchedPersonName(personName);

    QSet<QUuid> personIds;
    for (const PersonRecord& person : people)
        personIds.insert(person.id);
    // One entry per photo, so a photo with faces of several matched people is scored once, with
    // those faces together.
    const QHash<QString, QList<FaceRecord>> facesByPhoto = m_engine->facesByPhoto(personIds);
    const QStringList candidates = sortedIdentifiers(facesByPhoto.keys());
    setStatusText(comparingText(candidates.size(), personName));

    // Embeddings of an older scan state may be of photos that changed since.
    if (!m_embeddingCache || m_embeddingCache->revision != m_engine->scanRevision()) {
        // Replaced, not cleared: tasks left from a superseded search share the old cache and may
        // still insert into it.
        m_embeddingCache = std::make_shared<CandidateEmbeddingCache>();
        m_embeddingCache->revision = m_engine->scanRevision();
    }
    BoundedTaskGroup<std::optional<Result>> pool(scoringLimit);
    for (const QString& candidate : candidates) {
        // The lambda only calls scoreCandidate(), whose parameters are copied into its own frame.
        // Were the lambda itself the coroutine, its captures would be gone as soon as the lambda
        // object was.
        pool.add([candidate, faces = facesByPhoto.value(candidate), query, analyzer, images = m_imageSource,
                  cache = m_embeddingCache](CancellationToken cancellation) {
            return scoreCandidate(candidate, faces, query, analyzer, images, cache, std::move(cancellation));
        });
    }
    ResultList collected;
    int completed = 0;
    for (;;) {
        auto waiting = pool.next();
        const auto outcome = co_await waiting;
        if (!outcome)
            break;
        // Counts failures and photos without a score too, so progress can reach the full number of
        // candidates.
        ++completed;
        // Two layers of optional: the outer one is the task's value, the inner one is empty for a
        // photo that gave no score. Such a photo is passed over without a log line.
        if (outcome->ok() && *outcome->value)
            collected.append(**outcome->value);
        else if (!outcome->ok())
            qCWarning(lcSimilar) << "scoring failed:" << outcome->error;
        // Children already running are drained; their results are never published.
        if (superseded()) {
            pool.cancel();
            continue;
        }
        if (completed % progressEvery == 0)
            setStatusText(progressText(completed, candidates.size()));
    }
    // Needed again after the loop: the model may have gone or been reset during the last wait, the
    // one that returned no outcome and left the loop before the check there.
    if (superseded())
        co_return;
    // Set before publish() sends its signals, so listeners already read the new count.
    m_lastCandidateCount = int(candidates.size());
    publish(std::move(collected), personName);
}

QCoro::Task<SimilarFacesViewModel::AnalyzerLoad> SimilarFacesViewModel::analyzer()
{
    if (m_analyzer)
        co_return AnalyzerLoad{m_analyzer, {}};
    // A search started after reset() while the networks are still loading joins the running load
    // instead of starting a second one.
    if (!m_analyzerLoad) {
        // The loader is copied into the task, so the worker never reads the model.
        m_analyzerLoad = QtConcurrent::run(&searchPool(), [load = m_environment.loadAnalyzer]() -> AnalyzerLoad {
            try {
                std::shared_ptr<const SimilarFaceAnalyzer> analyzer = load();
                if (!analyzer)
                    return {nullptr, QStringLiteral("no analyzer")};
                return {std::move(analyzer), {}};
            } catch (const std::exception& e) {
                return {nullptr, QString::fromUtf8(e.what())};
            } catch (...) {
                return {nullptr, QStringLiteral("unknown exception")};
            }
        });
    }
    QPointer<SimilarFacesViewModel> self(this);
    // A copy of the handle, because another waiting search may reset the member, or the model may
    // go, before this one resumes.
    QFuture<AnalyzerLoad> loading = *m_analyzerLoad;
    AnalyzerLoad loaded = co_await loading;
    if (self) {
        // Kept even for a search that was superseded meanwhile; a failure is tried again by
        // the next search.
        if (loaded.analyzer && !m_analyzer)
            m_analyzer = loaded.analyzer;
        m_analyzerLoad.reset();
    }
    co_return loaded;
}

// Ends a search without results but keeps the query path and thumbnail. m_isSearching is cleared
// last, so whoever reacts to that change finds the final text and the empty results.
void SimilarFacesViewModel::fail(const QString& text)
{
    setStatusText(text);
    setMatchedPersonName(std::nullopt);
    setAllResults({});
    setIsSearching(false);
}

void SimilarFacesViewModel::publish(ResultList collected, const QString& personName)
{
    // Applied in the order they happened, so chains resolve: after a to b and b to c, a result for
    // a ends as c. This must come before the filter below, which would drop a result still under
    // its old name because the scan data knows only the new one.
    for (const auto& [from, to] : std::as_const(m_renamesDuringSearch))
        for (Result& result : collected)
            if (result.id == from)
                result.id = to;
    m_renamesDuringSearch.clear();
    collected = withoutPhotosNotInScanData(std::move(collected));
    // Taken before the list is moved away. It counts every scored photo, including those below the
    // similarity threshold that results() hides.
    const qsizetype found = collected.size();
    setAllResults(std::move(collected));
    setStatusText(finishedText(found, personName));
    setIsSearching(false);
}

