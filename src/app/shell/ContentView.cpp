#include "app/shell/ContentView.h"

#include "app/about/AboutOverlay.h"
#include "app/shell/Screens.h"
#include "app/sidebar/SidebarView.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/Presenter.h"
#include "platform/photos/DirectoryPhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "services/photos/PhotoLibraryService.h"
#include "similar/model/SimilarFacesViewModel.h"
#include "ui/ScreenEnvironment.h"
#include "ui/desktop/FileDialogFolderChooser.h"
#include "ui/desktop/FileDialogImageChooser.h"
#include "ui/desktop/MessageBoxPresenter.h"
#include "ui/theme/FontWarmUp.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

FullLibraryScanViewModel::Collaborators completed(FullLibraryScanViewModel::Collaborators c, QWidget* view,
                                                  const std::shared_ptr<DesktopIntegration>& desktop)
{
    // One store for the engine and every screen, so a value written by one is read by all.
    if (!c.settings)
        c.settings = std::make_shared<Settings>();
    if (!c.presenter)
        c.presenter = std::make_shared<MessageBoxPresenter>(view);
    if (!c.folderChooser)
        c.folderChooser = std::make_shared<FileDialogFolderChooser>(view);
    if (!c.desktop)
        c.desktop = desktop;
    // Deleting library photos asks through this window and moves files to this desktop's
    // Trash; the process-wide library cannot do either until it is given both.
    if (!c.photoLibrary) {
        auto library = std::make_shared<DirectoryPhotoLibrary>(DirectoryPhotoLibrary::defaultRootPath(),
                                                               DirectoryPhotoLibrary::defaultIndexPath(),
                                                               c.presenter, c.desktop);
        PhotoLibrary::installShared(library);
        c.photoLibrary = std::make_shared<PhotoLibraryService>(library);
    }
    return c;
}

} // namespace

ContentView::ContentView(AboutPopoverState& aboutState, SupportContact& support,
                         std::shared_ptr<DesktopIntegration> desktop,
                         FullLibraryScanViewModel::Collaborators collaborators, QWidget* parent, StartUp startUp)
    : QWidget(parent)
    , m_desktop(std::move(desktop))
    , m_support(support)
    , m_imageChooser(std::make_unique<FileDialogImageChooser>(this))
{
    collaborators = completed(std::move(collaborators), this, m_desktop);
    m_settings = collaborators.settings;
    m_presenter = collaborators.presenter;
    m_folderChooser = collaborators.folderChooser;
    m_photoLibraryFolder = collaborators.photoLibrary->libraryFolder();
    m_engine = std::make_unique<FullLibraryScanViewModel>(std::move(collaborators), startUp);

    setFixedSize(fixedContentSize);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_overlay = new AboutOverlay(aboutState, *m_desktop, *m_presenter, this);
    if (startUp == StartUp::now) {
        build();
    } else {
        m_fontWarmUp = new FontWarmUp(this);
        m_fontWarmUp->start();
        startEngine();
    }
}

QCoro::Task<> ContentView::startEngine()
{
    QPointer<ContentView> self(this);
    auto starting = m_engine->startUp();
    co_await starting;
    // From the event loop even when the data was read before the constructor returned, so
    // whoever made the view has connected to ready() by then.
    if (self)
        QMetaObject::invokeMethod(self, [this] { build(); }, Qt::QueuedConnection);
}

void ContentView::build()
{
    m_similarFaces = std::make_unique<SimilarFacesViewModel>(*m_engine, *m_settings);
    m_sidebar = new SidebarView(*m_engine, m_support, *m_desktop, *m_presenter, this);
    m_detail = new QWidget(this);
    m_row->addWidget(m_sidebar);
    m_row->addWidget(m_detail, 1);
    auto* detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);

    connect(m_sidebar, &SidebarView::tabActivated, this, &ContentView::setSelection);
    connect(m_engine.get(), &FullLibraryScanViewModel::scanFailed, this, &ContentView::showScanFailure);
    m_sidebar->setSelection(m_selection);
    // Where the appearance action selects a screen, that is the first one built: building
    // another only to replace it at once held the window twice as long.
    if (m_appeared)
        runAppearanceAction();
    if (!m_screen)
        showScreen();
    if (isVisible()) {
        // Made after the view was shown, they stay hidden until shown. Shown at the next turn,
        // their layout and first paint do not hold the window in the same turn as building them.
        QTimer::singleShot(0, this, &ContentView::reveal);
    } else {
        reveal();
    }
}

void ContentView::reveal()
{
    m_sidebar->show();
    m_detail->show();
    // Built after the About overlay, they would cover it.
    m_overlay->raise();
    m_shown = true;
    emit ready();
}

ContentView::~ContentView()
{
    // Screens and the sidebar refer to the engine: they go first.
    delete m_overlay;
    delete m_sidebar;
    delete m_detail;
}

void ContentView::setSelection(AppTab tab)
{
    if (tab == m_selection && m_screen)
        return;
    m_selection = tab;
    if (!m_sidebar)
        return; // shown once the engine has started
    m_sidebar->setSelection(tab);
    showScreen();
    emit selectionChanged(tab);
}

void ContentView::showScreen()
{
    if (m_screen) {
        // Later, not now: the old screen may be the one whose click changed the selection.
        m_detail->layout()->removeWidget(m_screen);
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_screen = makeScreen(m_selection, screenEnvironment(), m_detail);
    m_detail->layout()->addWidget(m_screen);
    m_screen->show();
}

ScreenEnvironment ContentView::screenEnvironment()
{
    return ScreenEnvironment{
        .engine = *m_engine,
        .similarFaces = m_similarFaces.get(),
        .select = [this](AppTab tab) { setSelection(tab); },
        .settings = *m_settings,
        .presenter = *m_presenter,
        .folderChooser = *m_folderChooser,
        .imageChooser = *m_imageChooser,
        .desktop = *m_desktop,
        .photoLibraryFolder = m_photoLibraryFolder,
    };
}

void ContentView::showScanFailure(const QString& message)
{
    AlertRequest alert;
    alert.title = QStringLiteral("Scan Failed");
    alert.message = message;
    alert.buttons = {QStringLiteral("OK")};
    alert.cancelButton = 0;
    // Not awaited: the alert closes itself and nothing follows it.
    m_presenter->present(std::move(alert));
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // Before the engine has started, build() runs it.
    if (m_sidebar)
        runAppearanceAction();
}

void ContentView::runAppearanceAction()
{
    if (m_engine->autoScanIfNeeded())
        setSelection(AppTab::people);
    // Not awaited: the window stays responsive while the groups are computed elsewhere.
    m_engine->warmSimilarPhotosCache();
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}
