/*
 * Turns a tab into a newly built widget under the given parent. Most tabs hand the environment
 * straight to their own view; the similar-faces tab is assembled here, its view set in a scan page
 * and given callbacks for choosing an image and opening a photo. When that tab has no model, a
 * heading and a line of text take the view's place in the scan page.
 */
#include "app/shell/Screens.h"

#include "dashboard/DashboardView.h"
#include "dashboard/settings/SettingsView.h"
#include "library/LibraryView.h"
#include "library/duplicates/DuplicatesView.h"
#include "people/PeopleGridView.h"
#include "platform/desktop/ImageFileChooser.h"
#include "similar/SimilarFacesView.h"
#include "ui/scan/ScanPage.h"
#include "ui/scan/ScanPageHost.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "viewer/PhotoDetailSheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands where a screen will go until that screen is built.
QWidget* placeholder(AppTab tab, const QString& line, QWidget* parent)
{
    auto* screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("screen-") + rawValue(tab));
    auto* column = new QVBoxLayout(screen);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(6);
    // People gets this literal whatever title() returns for it; the other tabs use title().
    const QString heading = tab == AppTab::people ? QStringLiteral("People") : title(tab);
    auto* titleLabel = new QLabel(heading, screen);
    titleLabel->setFont(Fonts::bold(Fonts::title()));
    titleLabel->setAlignment(Qt::AlignCenter);
    QPalette pal = titleLabel->palette();
    pal.setColor(QPalette::WindowText, Palette::textPrimary());
    titleLabel->setPalette(pal);
    auto* lineLabel = new QLabel(line, screen);
    lineLabel->setFont(Fonts::body());
    lineLabel->setAlignment(Qt::AlignCenter);
    // setPalette() took a copy, so changing pal now leaves the heading's colour alone.
    pal.setColor(QPalette::WindowText, Palette::textMuted());
    lineLabel->setPalette(pal);
    column->addWidget(titleLabel);
    column->addWidget(lineLabel);
    return screen;
}

// Hands back the pointer it was given, so it can wrap a return expression; for scan pages that is
// the host, not the view inside it.
QWidget* named(QWidget* screen, AppTab tab)
{
    screen->setObjectName(QStringLiteral("screen-") + rawValue(tab));
    return screen;
}

// A page screen still to be built: its placeholder over the bottom bar with "Start New
// Scan", under the scanning overlay.
QWidget* pagePlaceholder(AppTab tab, const QString& line, const ScreenEnvironment& environment, QWidget* parent)
{
    return named(makeScanPage(environment.engine, environment.settings, placeholder(tab, line, nullptr), parent).host, tab);
}

// Needs environment.similarFaces to be non-null, as it is dereferenced unchecked; makeScreen()
// tests it first.
QWidget* similarFacesScreen(const ScreenEnvironment& environment, QWidget* parent)
{
    ImageFileChooser& chooser = environment.imageChooser;
    auto* view = new SimilarFacesView({
        .model = *environment.similarFaces,
        .engine = environment.engine,
        .settings = environment.settings,
        .presenter = environment.presenter,
        .folderChooser = environment.folderChooser,
        .chooseImage = [&chooser] { return chooser.chooseImageFile({}); },
        .openDetail =
            [environment, parent](const QString& identifier, const QStringList& siblings) {
                // Runs on a later click, when the caller's environment may be gone, hence the
                // captured copy; parent is a plain pointer and must still exist then.
                auto* sheet = new PhotoDetailSheet(environment, identifier, siblings, parent->window());
                sheet->open();
            },
    });
    return named(makeScanPage(environment.engine, environment.settings, view, parent).host, AppTab::similarFaces);
}

} // namespace

QWidget* makeScreen(AppTab tab, const ScreenEnvironment& environment, QWidget* parent)
{
    switch (tab) {
    case AppTab::dashboard:
        return new DashboardView(environment, parent);
    case AppTab::people:
        return new PeopleGridView(environment, parent);
    case AppTab::library:
        return new LibraryView(environment, LibraryView::defaultPreviewCount, parent);
    case AppTab::similarFaces:
        if (environment.similarFaces)
            return similarFacesScreen(environment, parent);
        return pagePlaceholder(tab, QStringLiteral("Searching by a face will be possible here."), environment, parent);
    case AppTab::duplicates:
        return makeDuplicatesScreen(environment, parent);
    case AppTab::settings:
        return new SettingsView(environment, parent);
    }
    // Reached only by a value outside the cases above; with no default label, a compiler can warn
    // when a new tab is left out.
    return named(placeholder(tab, {}, parent), tab);
}
