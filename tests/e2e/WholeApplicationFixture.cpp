/*
 * Builds a photo library folder and a second source folder out of known photos, starts the real
 * application over them, and reads back both what the window shows and what the scan-data file
 * holds. SetUp lays out the files and counts them, and launch then creates the application that
 * the window helpers reach through m_app, so those helpers need a launch first. Both ways of
 * quitting destroy the application but keep the files, which lets a test launch again over the
 * same home. readScanData turns the saved file into ScanFacts, and the label, photo and card-text
 * helpers work from those facts rather than from the window.
 */
#include "e2e/WholeApplicationFixture.h"

#include "e2e/UserActions.h"
#include "platform/async/WorkerPools.h"
#include "people/PeopleGridView.h"
#include "people/PeopleTexts.h"
#include "people/PersonCard.h"
#include "platform/settings/Settings.h"
#include "services/images/ImageLoadLimiter.h"
#include "services/storage/PersistenceStore.h"
#include "app/sidebar/SidebarRow.h"
#include "app/sidebar/SidebarView.h"
#include "ui/widgets/TileGridView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

// Each entry serves as a folder name in the shared face set and as the prefix of the copied file
// names, so it has to match the set's spelling exactly. labelOf finds a photo's label again from
// that prefix.
const QStringList WholeApplicationFixture::libraryPeople{QStringLiteral("Colin_Powell"), QStringLiteral("Ariel_Sharon"),
                                                         QStringLiteral("George_W_Bush")};
const QStringList WholeApplicationFixture::sourcePeople{QStringLiteral("Vladimir_Putin"),
                                                        QStringLiteral("Jacques_Chirac")};

namespace {

// Noon local time, so a shift of a few hours between time zones leaves the day, and with it the
// month, unchanged.
QDateTime day(int year, int month, int date)
{
    return QDateTime(QDate(year, month, date), QTime(12, 0));
}

// The labelled person a photo shows, from the name the test gave it ("George_W_Bush_0001 copy").
QString labelOf(const QString& path)
{
    // Only the last suffix is cut off: "George_W_Bush_0001 copy.jpg" becomes "George_W_Bush_0001
    // copy", which still begins with its label.
    const QString name = QFileInfo(path).completeBaseName();
    // The underscore after the name makes the whole label match, so a label that merely begins
    // another one is not taken for it. Copies and resized copies keep their original's prefix and
    // therefore its label.
    for (const QStringList* people : {&WholeApplicationFixture::libraryPeople, &WholeApplicationFixture::sourcePeople})
        for (const QString& person : *people)
            if (name.startsWith(person + QLatin1Char('_')))
                return person;
    // The sample photos end here. The empty label tells expectEachLabelledPersonIsOnePerson to
    // leave them out.
    return {};
}

} // namespace

// Runs before each test. After a skip or a fatal failure here googletest leaves out the test body
// but still calls TearDown, which therefore has to cope with an application that was never
// launched.
void WholeApplicationFixture::SetUp()
{
    m_faces = QStringLiteral(TRELVANE_SHARED_FACES "/lfw10");
    m_samples = QStringLiteral(TRELVANE_SOURCE_DIR "/.deps/_vladmandic_face-api/demo");
    // A missing shared face set skips the test, while missing sample photos or a missing network
    // file fail it, because setup and the build are expected to provide those.
    if (!QDir(m_faces).exists())
        GTEST_SKIP() << "the shared face photos are not at " << m_faces.toStdString();
    ASSERT_TRUE(QFile::exists(m_samples + QStringLiteral("/sample1.jpg"))) << "no sample photos: run scripts/setup";
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/FaceEmbedding.onnx")))
        << "the face networks were not built";

    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    libraryFolder = pictures + QStringLiteral("/Photos Library.photoslibrary");
    sourceFolder = pictures + QStringLiteral("/Family Trips");
    ASSERT_TRUE(QDir().mkpath(libraryFolder + QStringLiteral("/2024")));
    ASSERT_TRUE(QDir().mkpath(libraryFolder + QStringLiteral("/2025")));
    ASSERT_TRUE(QDir().mkpath(sourceFolder));

    // The library: two people in June 2024, one in March 2025, a sample photo of several people.
    for (const QString& person : libraryPeople) {
        // With three photos each, n runs from 1 to 3, so the early people get 11 to 13 June 2024
        // and the remaining one 11 to 13 March 2025. The folder year follows the same choice.
        const bool early = person != QStringLiteral("George_W_Bush");
        for (int n = 1; n <= photosPerPerson; ++n)
            copyPhoto(labelledPath(m_faces + QLatin1Char('/') + person, person, n),
                      labelledPath(libraryFolder + (early ? QStringLiteral("/2024") : QStringLiteral("/2025")), person, n),
                      early ? day(2024, 6, 10 + n) : day(2025, 3, 10 + n));
    }
    copyPhoto(m_samples + QStringLiteral("/sample1.jpg"), libraryFolder + QStringLiteral("/2024/sample1.jpg"), day(2024, 6, 1));
    // The folder source: two more people and another sample, in August 2025.
    for (const QString& person : sourcePeople)
        for (int n = 1; n <= photosPerPerson; ++n)
            copyPhoto(labelledPath(m_faces + QLatin1Char('/') + person, person, n), labelledPath(sourceFolder, person, n),
                      day(2025, 8, 10 + n));
    copyPhoto(m_samples + QStringLiteral("/sample2.jpg"), sourceFolder + QStringLiteral("/sample2.jpg"), day(2025, 8, 1));

    // Exact copies: one inside the library, one across the two sources.
    exactCopies = {{libraryFolder + QStringLiteral("/2025/George_W_Bush_0001 copy.jpg"),
                    labelledPath(libraryFolder + QStringLiteral("/2025"), QStringLiteral("George_W_Bush"), 1)},
                   {sourceFolder + QStringLiteral("/Colin_Powell_0002 sent.jpg"),
                    labelledPath(libraryFolder + QStringLiteral("/2024"), QStringLiteral("Colin_Powell"), 2)}};
    // Has to come after the labelled photos, since the originals are read from the library just
    // filled. The copies have the same bytes as their originals but another date: 20 March 2025
    // against 11 March 2025 for the first and 12 June 2024 for the second.
    for (const auto& [copy, original] : exactCopies)
        copyPhoto(original, copy, day(2025, 3, 20));
    // A resized copy, smaller than its original.
    resizedOriginal = labelledPath(sourceFolder, QStringLiteral("Vladimir_Putin"), 1);
    resizedCopy = sourceFolder + QStringLiteral("/Vladimir_Putin_0001 small.jpg");
    const QImage original(resizedOriginal);
    ASSERT_FALSE(original.isNull());
    // Scaling to a width keeps the aspect ratio, and the new JPEG encoding gives the file other
    // bytes, so it matches its original by look only. The date is set after saving, because
    // writing the file would replace it.
    ASSERT_TRUE(original.scaledToWidth(180, Qt::SmoothTransformation).save(resizedCopy, "JPG", 95));
    ASSERT_NO_FATAL_FAILURE(setTaken(resizedCopy, day(2025, 8, 25)));
    // This file did not go through copyPhoto, so it is counted here. The total is 20: nine
    // labelled photos and a sample in the library, six and a sample in the source folder, two
    // exact copies and this one.
    ++m_photoCount;
}

void WholeApplicationFixture::TearDown()
{
    // The describer that launch installs holds a pointer to this fixture, so it is removed before
    // the application and then the fixture go away.
    UserActions::setStateDescriber({});
    // Does nothing when the test already quit the application or never launched it.
    m_app.reset();
    // Picture loads the window started are let finish: one still waiting for a slot of the
    // shared limiter when the program ends is never freed.
    EXPECT_TRUE(UserActions::waitUntil("the window's picture loads to end",
        [] {
            const ImageLoadLimiter& limiter = ImageLoadLimiter::shared();
            return limiter.available() == ImageLoadLimiter::defaultSlots && limiter.waiting() == 0;
        },
        10000));
}

QString WholeApplicationFixture::labelledPath(const QString& folder, const QString& person, int number)
{
    // The number is padded with zeros to four digits, as in the shared set: folder "/a", person
    // "Ariel_Sharon" and number 2 give "/a/Ariel_Sharon_0002.jpg".
    return QStringLiteral("%1/%2_%3.jpg").arg(folder, person).arg(number, 4, 10, QLatin1Char('0'));
}

// A failed assertion leaves only this function, so the loops in SetUp go on to their next photo.
// The failure stays recorded and still keeps the test body from running.
void WholeApplicationFixture::copyPhoto(const QString& from, const QString& to, const QDateTime& taken)
{
    // QFile::copy refuses to overwrite, so a file left in the home by an earlier test fails here
    // instead of mixing into this one.
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    ASSERT_NO_FATAL_FAILURE(setTaken(to, taken));
    // Reached only once the file exists with its date, so the count covers complete photos.
    ++m_photoCount;
}

void WholeApplicationFixture::setTaken(const QString& path, const QDateTime& taken)
{
    // Without a capture date in the file, its modification time is when it was taken.
    QFile file(path);
    // The file must be open for its time to be set, and opening it for writing alone would empty
    // it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(taken, QFileDevice::FileModificationTime));
}

// Can be called again after a quit, over the same files and saved data. It returns normally only
// when the window is exposed and its content reports ready, so tests call it before they touch a
// screen.
void WholeApplicationFixture::launch()
{
    m_app = std::make_unique<TrelvaneApplication>();
    ASSERT_EQ(m_app->start(), TrelvaneApplication::StartResult::started);
    // Showing the window may have asked for a scan; it starts once the event loop runs.
    m_scansStarted = 0;
    FullLibraryScanViewModel* engine = &content().engine();
    // The check of isScanning keeps the signal for a scan's end from being counted as another
    // start. The engine is the context object, so the connection ends with it when the application
    // is destroyed.
    QObject::connect(engine, &FullLibraryScanViewModel::isScanningChanged, engine, [this, engine] {
        if (engine->isScanning())
            ++m_scansStarted;
    });
    UserActions::setStateDescriber([this] { return describeApplication(); });
    // This is the first wait to run the event loop, so the counter and the describer have to be in
    // place before it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app->window()));
    // The window reads the scan data on a worker before it shows the sidebar and a screen.
    ASSERT_TRUE(UserActions::waitUntil("the window to read the scan data", [&] { return content().isReady(); }, scanLimitMilliseconds));
}

void WholeApplicationFixture::quit()
{
    // Through the menu bar, as a user quits: the "Trelvane" menu, then its last entry.
    QMenuBar* bar = m_app->window()->menuBar();
    // value(0) gives null for a menu bar without entries, where indexing would be an error, and
    // the next assertion reports that.
    QAction* menu = bar->actions().value(0);
    ASSERT_NE(menu, nullptr);
    // actionGeometry is in the menu bar's own coordinates, the same ones the click position uses.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
    ASSERT_TRUE(UserActions::chooseMenuEntry(QStringLiteral("Quit Trelvane")));
    // The application is destroyed only after its window has hidden. If an assertion fails before
    // that, m_app stays set and TearDown destroys it.
    ASSERT_TRUE(UserActions::waitUntil("the window to close after Quit", [&] { return !m_app->window()->isVisible(); }, UserActions::uiLimitMilliseconds));
    m_app.reset();
}

// Gives -1 in three cases, each with a failure already recorded: the window never became active,
// it stayed open, or background work did not end in time. Except in the first two, the application
// is gone on return, and references to its window or engine are then invalid.
qint64 WholeApplicationFixture::quitWithShortcut()
{
    MainWindow* window = m_app->window();
    // A window shortcut reaches only the active window.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        ADD_FAILURE() << "the window never became active; " << UserActions::shownState();
        return -1;
    }
    // Started after the window is active, so the time spent waiting for that is not part of the
    // result.
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    if (!UserActions::waitUntil("the window to close after Ctrl+Q", [&] { return !window->isVisible(); }, UserActions::uiLimitMilliseconds)) {
        ADD_FAILURE() << "Ctrl+Q left the window open";
        return -1;
    }
    m_app.reset();
    // As the application's main ends: its application object waits for the work still on
    // the shared pool and on the application's worker pools, without an event loop to serve it.
    QThreadPool* pool = QThreadPool::globalInstance();
    // One deadline covers both waits. With a limit of 5000 ms, for example, a shared pool that
    // took 3000 ms would leave 2000 ms for the worker pools.
    const QDeadlineTimer deadline(UserActions::uiLimitMilliseconds);
    if (!pool->waitForDone(int(deadline.remainingTime())) || !WorkerPools::waitForAll(deadline)) {
        ADD_FAILURE() << "work still runs " << clock.elapsed() << " ms after Ctrl+Q";
        // Work that waits for the event loop is served now, so that this test program can
        // end and report instead of hanging as the application would.
        (void)QTest::qWaitFor([&] { return pool->activeThreadCount() == 0 && WorkerPools::waitForAll(QDeadlineTimer(0)); },
                              scanLimitMilliseconds);
        return -1;
    }
    // Read before the extra wait below, which would otherwise add 200 ms to every result.
    const qint64 elapsed = clock.elapsed();
    // The scan the quit cut short waits on results that only an event loop hands back; served
    // now, it sees its engine gone and ends, so the test program ends without leaked frames.
    QTest::qWait(200);
    return elapsed;
}

std::string WholeApplicationFixture::describeApplication() const
{
    // Failure messages can be asked for before launch and after a quit, when there is no
    // application to describe.
    if (!m_app || !m_app->window())
        return "no window";
    const QWidget* current = content().currentScreen();
    const FullLibraryScanViewModel& engine = content().engine();
    // The status text is filled in last, so a marker such as %3 inside it is not replaced by a
    // later argument.
    return QStringLiteral("screen: %1; engine: %2, %3 of %4 scanned, status \"%5\"")
        .arg(QString::fromLatin1(current ? current->metaObject()->className() : "none"),
             engine.isScanning() ? QStringLiteral("scanning") : QStringLiteral("idle"))
        .arg(engine.scannedCount())
        .arg(engine.totalToScan())
        .arg(engine.statusText())
        .toStdString();
}

QString WholeApplicationFixture::trashFolder()
{
    // The path ends with a slash, so a file name can be appended directly.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/");
}

SidebarRow* WholeApplicationFixture::sidebarRow(AppTab tab) const
{
    return content().sidebar()->row(tab);
}

void WholeApplicationFixture::clickSidebar(AppTab tab)
{
    // The assertion leaves only this function, so after a failed click open still goes on to wait
    // for its screen.
    ASSERT_TRUE(UserActions::click(sidebarRow(tab)));
}

// Loads the saved file through a store of its own and derives the counts and names from it. It
// works with the application running or closed, which lets a test compare the file before and
// after a quit.
ScanFacts WholeApplicationFixture::readScanData() const
{
    // The window saves on a worker; what it has saved so far is on disk first.
    if (m_app && m_app->window())
        content().engine().finishSaving();
    ScanFacts facts;
    // The reader gets a settings file of its own in a temporary folder. The folder is declared
    // before the settings and the store, so it is removed after both are gone.
    QTemporaryDir scratch;
    Settings settings(scratch.filePath(QStringLiteral("reader.conf")));
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/Trelvane/scan-data.json");
    // A missing file fails the test but does not stop the reading, so the caller still gets a
    // ScanFacts.
    EXPECT_TRUE(QFile::exists(file));
    PersistenceStore store(settings, file);
    facts.data = store.load();
    facts.photoCount = int(facts.data.assetInfo.size());
    facts.faceCount = int(facts.data.faces.size());
    for (const ScannedAssetInfo& info : std::as_const(facts.data.assetInfo))
        ++facts.photoCountByLabel[info.sourceLabel];
    QHash<QUuid, QString> names;
    for (const PersonRecord& person : facts.data.persons)
        names.insert(person.id, person.name);
    // A set of photos for each person, so two faces of one person in the same photo count as one
    // photo.
    QHash<QUuid, QSet<QString>> photosOf;
    QHash<QString, double> centreDistance;
    for (const FaceRecord& face : facts.data.faces) {
        photosOf[face.personID].insert(face.assetLocalIdentifier);
        const QString path = pathOf(face.assetLocalIdentifier);
        // A labelled photo's person is the face nearest its centre; others are bystanders.
        const QPointF centre = face.boundingBox ? face.boundingBox->center() : QPointF(0.5, 0.5);
        // Positions are fractions of the photo, with (0.5, 0.5) as its centre. A face at (0.5,
        // 0.4) is 0.1 away and one at (0.9, 0.2) is 0.5 away, so the first gives the photo its
        // name in whatever order they are read. A face without a box counts as exactly central.
        const double distance = QLineF(centre, QPointF(0.5, 0.5)).length();
        // Both maps change together, so the stored name is that of the nearest face so far. At
        // equal distance the first face read stays.
        if (!centreDistance.contains(path) || distance < centreDistance.value(path)) {
            centreDistance.insert(path, distance);
            facts.nameOfPersonWith.insert(path, names.value(face.personID));
        }
    }
    // Only persons with at least one face have an entry here, so a person without photos gets no
    // count.
    for (auto it = photosOf.cbegin(); it != photosOf.cend(); ++it)
        facts.photoCountByName.insert(names.value(it.key()), int(it->size()));
    return facts;
}

// Collects the links between labels and names in both directions. One label with two names means a
// person was split, and one name with two labels means two people were merged. Bystanders play no
// part, because nameOfPersonWith holds only the most central face of each photo.
void WholeApplicationFixture::expectEachLabelledPersonIsOnePerson(const ScanFacts& facts) const
{
    QHash<QString, QSet<QString>> namesOfLabel;
    QHash<QString, QSet<QString>> labelsOfName;
    for (auto it = facts.nameOfPersonWith.cbegin(); it != facts.nameOfPersonWith.cend(); ++it) {
        const QString label = labelOf(it.key());
        if (label.isEmpty())
            continue;
        namesOfLabel[label].insert(it.value());
        labelsOfName[it.value()].insert(label);
    }
    // Goes through the fixed lists rather than the collected map, so a label whose photos had no
    // face at all shows up as size 0 and fails.
    for (const QStringList* people : {&libraryPeople, &sourcePeople})
        for (const QString& label : *people)
            EXPECT_EQ(namesOfLabel.value(label).size(), 1)
                << label.toStdString() << " is split or missing: " << QStringList(namesOfLabel.value(label).values()).join(", ").toStdString();
    for (auto it = labelsOfName.cbegin(); it != labelsOfName.cend(); ++it)
        EXPECT_EQ(it->size(), 1) << it.key().toStdString() << " mixes " << QStringList(it->values()).join(", ").toStdString();
}

QString WholeApplicationFixture::pathOf(const QString& identifier) const
{
    // "file:/a/b.jpg" loses five characters and gives the absolute path "/a/b.jpg". Any other
    // identifier loses a prefix of seven characters, and the rest is taken as relative to the
    // library folder.
    return identifier.startsWith(QStringLiteral("file:")) ? identifier.mid(5)
                                                          : libraryFolder + QLatin1Char('/') + identifier.mid(7);
}

namespace {

// Every card of the grid in turn, each scrolled into view first; stops when `visit` says so.
void visitCards(PeopleGridView* people, const std::function<bool(PersonCard*)>& visit)
{
    TileGridView* grid = people->gridView();
    const QList<TileSection> sections = grid->sections();
    for (int section = 0; section < sections.size(); ++section) {
        for (int item = 0; item < sections[section].count; ++item) {
            const TileIndex index{section, item};
            // A card further down may have no widget until it is scrolled to, so each one is
            // brought into view before the grid is asked for it.
            grid->scrollToItem(index);
            PersonCard* card = nullptr;
            // The grid is asked again on each check, so card ends up as the widget that passed the
            // last one. A null cell simply fails the cast and the wait goes on.
            if (!UserActions::waitUntil("the People card", [&] { return (card = qobject_cast<PersonCard*>(grid->cellFor(index))) && card->isVisible(); },
                                 UserActions::uiLimitMilliseconds)) {
                ADD_FAILURE() << "no card for item " << item;
                // A card that does not appear is a recorded failure, but the remaining ones are
                // still visited.
                continue;
            }
            if (visit(card))
                return;
        }
    }
}

} // namespace

QHash<QString, QString> WholeApplicationFixture::shownPeople(PeopleGridView* people) const
{
    QHash<QString, QString> shown;
    visitCards(people, [&](PersonCard* card) {
        // The texts are copied out during the visit, so no card pointer is kept while the grid
        // scrolls on. Entries go by name, so of two cards with the same name the later one stays.
        shown.insert(card->nameLabel()->text(), card->countLabel()->text());
        return false;
    });
    return shown;
}

// The visit ends at the first match, which leaves the grid scrolled to the returned card, ready
// for a click. A null grid counts as a missing card.
PersonCard* WholeApplicationFixture::cardNamed(PeopleGridView* people, const QString& name, bool expected) const
{
    PersonCard* found = nullptr;
    if (people)
        visitCards(people, [&](PersonCard* card) {
            if (card->nameLabel()->text() == name)
                found = card;
            return found != nullptr;
        });
    if (!found && expected)
        ADD_FAILURE() << "People shows no " << name.toStdString();
    return found;
}

QStringList WholeApplicationFixture::photosOf(const ScanFacts& facts, const QString& name) const
{
    // Persons are told apart by id, so when several have this name the photos of all of them are
    // gathered. An unknown name gives an empty list.
    QSet<QUuid> ids;
    for (const PersonRecord& person : facts.data.persons)
        if (person.name == name)
            ids.insert(person.id);
    QStringList paths;
    for (const FaceRecord& face : facts.data.faces)
        if (ids.contains(face.personID) && !paths.contains(pathOf(face.assetLocalIdentifier)))
            paths.append(pathOf(face.assetLocalIdentifier));
    return paths;
}

int WholeApplicationFixture::photosOfPeople(const ScanFacts& facts, const QStringList& names) const
{
    // A photo that shows two of the named people counts once: three photos and four photos with
    // one in common give 6.
    QSet<QString> paths;
    for (const QString& name : names)
        for (const QString& path : photosOf(facts, name))
            paths.insert(path);
    return int(paths.size());
}

// Gives the same shape as shownPeople, name to card text, so that expected counts and the visible
// cards can be compared as whole maps.
QHash<QString, QString> WholeApplicationFixture::cardTexts(const QHash<QString, int>& counts)
{
    QHash<QString, QString> texts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        texts.insert(it.key(), PeopleTexts::cardPhotosText(it.value()));
    return texts;
}
