#pragma once

#include "app/TrelvaneApplication.h"
#include "e2e/UserActions.h"
#include "app/shell/ContentView.h"
#include "app/shell/MainWindow.h"
#include "app/sidebar/SidebarRow.h"
#include "services/records/LibraryScanData.h"
#include "ui/AppTab.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QHash>
#include <QString>

#include <memory>

class PeopleGridView;
class PersonCard;

// What the scan-data file on disk says, read the way the application reads it.
struct ScanFacts {
    LibraryScanData data;
    int photoCount = 0;
    int faceCount = 0;
    QHash<QString, int> photoCountByName;          // every person with a photo
    QHash<QString, int> photoCountByLabel;         // photos by source label
    QHash<QString, QString> nameOfPersonWith;      // file path -> name of the person nearest its centre
};

// The test's home (made by the test main): a photo library folder and one folder the user
// adds as a source, filled with the face-api package's sample photos and labelled faces from
// the shared set, plus exact copies and a resized copy. Files get capture months of their
// own so the library shows more than one month. Launches the real application over it.
class WholeApplicationFixture : public ::testing::Test {
public:
    static constexpr int scanLimitMilliseconds = 300000;

    // The labelled people and which of their photos go where.
    static const QStringList libraryPeople;
    static const QStringList sourcePeople;
    static constexpr int photosPerPerson = 3;

    QString libraryFolder;
    QString sourceFolder;
    // The exact copies: each copy and its original.
    QList<std::pair<QString, QString>> exactCopies;
    QString resizedCopy;
    QString resizedOriginal;
    // The file renamed in the viewer, under its new name.
    QString renamedFile;

    // The current screen when it is (or holds) a T.
    template<typename T>
    T* screen() const
    {
        QWidget* current = m_app && m_app->window() ? m_app->window()->content()->currentScreen() : nullptr;
        if (!current)
            return nullptr;
        if (auto* self = qobject_cast<T*>(current))
            return self;
        return current->findChild<T*>();
    }
    ContentView& content() const { return *m_app->window()->content(); }
    TrelvaneApplication& application() const { return *m_app; }
    MainWindow* window() const { return m_app ? m_app->window() : nullptr; }
    SidebarRow* sidebarRow(AppTab tab) const;
    // Clicks a sidebar row and waits for its screen to be a T.
    template<typename T>
    T* open(AppTab tab)
    {
        clickSidebar(tab);
        T* shown = nullptr;
        (void)UserActions::waitUntil(std::string("the screen ") + T::staticMetaObject.className(),
                                     [&] { return (shown = screen<T>()) != nullptr; });
        return shown;
    }

    int photoCount() const { return m_photoCount; }
    // The shared labelled faces, one folder per person.
    const QString& facesFolder() const { return m_faces; }
    static QString labelledPath(const QString& folder, const QString& person, int number);
    // The file a photo identifier names.
    QString pathOf(const QString& identifier) const;

    void launch();
    // Quits through the application menu and closes the application as its main would.
    void quit();
    // Presses Ctrl+Q on the window and closes the application as its main would; gives the
    // milliseconds from the key press until the application and the work it left on the
    // shared pool are gone, or -1 when the window stayed open or the work did not end.
    qint64 quitWithShortcut();
    // How many scans the engine started since the last launch, counted from before the
    // event loop first ran, so a scan that starts on its own is counted too.
    int scansStarted() const { return m_scansStarted; }
    // Where deleted files go: this desktop's Trash in the throw-away home.
    static QString trashFolder();

    ScanFacts readScanData() const;
    // Each labelled person's photos belong to one person, who holds no other labelled
    // person's photos.
    void expectEachLabelledPersonIsOnePerson(const ScanFacts& facts) const;
    // The people the People screen shows, scrolled through: name -> the card's count text.
    QHash<QString, QString> shownPeople(PeopleGridView* people) const;
    static QHash<QString, QString> cardTexts(const QHash<QString, int>& counts);
    // The card of the person named `name`, scrolled into view; with `expected` false a
    // missing card is no failure.
    PersonCard* cardNamed(PeopleGridView* people, const QString& name, bool expected = true) const;
    // The paths of the photos the named people's faces are on, each once.
    QStringList photosOf(const ScanFacts& facts, const QString& name) const;
    int photosOfPeople(const ScanFacts& facts, const QStringList& names) const;

protected:
    void SetUp() override;
    void TearDown() override;

private:
    void clickSidebar(AppTab tab);
    // The current screen and the engine's scan state, for failure messages.
    std::string describeApplication() const;
    void copyPhoto(const QString& from, const QString& to, const QDateTime& taken);
    void setTaken(const QString& path, const QDateTime& taken);

    QString m_samples;
    QString m_faces;
    int m_photoCount = 0;
    int m_scansStarted = 0;
    std::unique_ptr<TrelvaneApplication> m_app;
};
