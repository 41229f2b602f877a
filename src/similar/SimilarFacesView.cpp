/*
 * Assembles the screen and keeps it in step with the model. A photo from the drop zone or the file
 * chooser goes to the model's search; the model's change signals then lead to a single delayed
 * refresh, which rereads the model and updates the header, the visible page and the panels. The
 * header buttons hand over to the actions object, and the results area's open request goes to a
 * callback with its neighbours. No result data is kept here, so the model stays the one source.
 */
#include "similar/SimilarFacesView.h"

#include "engine/FullLibraryScanViewModel.h"
#include "similar/HeaderActionButton.h"
#include "similar/SimilarDropZone.h"
#include "similar/SimilarFacesActions.h"
#include "similar/SimilarQueryPanel.h"
#include "similar/SimilarResultsArea.h"
#include "similar/model/SimilarFacesViewModel.h"
#include "ui/theme/CardBackground.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int maximumColumnWidth = 1400;

// Returns a frame without a parent that owns the content through its layout; the caller has to put
// it into a layout of its own.
QWidget* card(QWidget* content, int padding)
{
    // The effect paints the card's fill; a style sheet here would also fill every widget
    // inside it, down to the tiles' corner controls.
    auto* frame = new QWidget;
    frame->setGraphicsEffect(new CardBackground(frame));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    return frame;
}

} // namespace

SimilarFacesView::SimilarFacesView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_dependencies(std::move(dependencies))
    , m_actions(new SimilarFacesActions(m_dependencies.model, m_dependencies.settings, m_dependencies.presenter,
                                        m_dependencies.folderChooser, this))
    , m_deleteButton(new HeaderActionButton(QStringLiteral("trash"), this))
    , m_exportButton(new HeaderActionButton(QStringLiteral("square.and.arrow.down"), this))
    , m_body(new QStackedWidget(this))
    , m_dropZone(new SimilarDropZone(this))
    , m_queryPanel(new SimilarQueryPanel(m_dependencies.model, this))
    , m_results(new SimilarResultsArea(m_dependencies.model, m_dependencies.engine, this))
{
    // A plain widget inside a parent does not fill its own background by default; with this on, it
    // paints the palette's window colour set below.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(background);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Similar Faces"));
    title->setFont(Fonts::system(24, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::textPrimary().name()));
    auto* subtitle = new QLabel(QStringLiteral("Drop a photo to find every picture of that same person in your library."));
    subtitle->setFont(Fonts::callout());
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::textMuted().name()));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* header = new QHBoxLayout;
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(m_deleteButton, 0, Qt::AlignTop);
    header->addWidget(m_exportButton, 0, Qt::AlignTop);

    auto* searched = new QWidget;
    auto* searchedLayout = new QVBoxLayout(searched);
    searchedLayout->setContentsMargins(0, 0, 0, 0);
    searchedLayout->setSpacing(14);
    searchedLayout->addWidget(card(m_queryPanel, 0));
    // The stretch gives the results all the height that the query card leaves.
    searchedLayout->addWidget(card(m_results, 16), 1);
    // The order matters: the drop zone becomes page 0 and the searched page becomes page 1, the
    // index the refresh switches to.
    m_body->addWidget(m_dropZone);
    m_body->addWidget(searched);

    auto* column = new QWidget;
    column->setMaximumWidth(maximumColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(18, 18, 18, 26);
    columnLayout->setSpacing(14);
    columnLayout->addLayout(header);
    columnLayout->addWidget(m_body, 1);
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    // Stretches that take space only once the column is at its widest keep it centred, while
    // it fills whatever narrower width it is offered.
    page->addStretch(0);
    page->addWidget(column, 1);
    page->addStretch(0);

    connect(m_dropZone, &QAbstractButton::clicked, this, &SimilarFacesView::browseForPhoto);
    connect(m_dropZone, &SimilarDropZone::fileDropped, this, &SimilarFacesView::search);
    connect(m_queryPanel, &SimilarQueryPanel::browseRequested, this, &SimilarFacesView::browseForPhoto);
    connect(m_results, &SimilarResultsArea::openRequested, this, [this](const QString& identifier) {
        if (!m_dependencies.openDetail)
            return;
        // Collected at the moment of the click, in the order of the model's current results, so
        // the detail view can be given the same sequence as the grid.
        QStringList siblings;
        for (const auto& result : m_dependencies.model.results())
            siblings << result.id;
        m_dependencies.openDetail(identifier, siblings);
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on after its
    // handle is gone.
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { m_actions->deleteSelected(); });
    connect(m_exportButton, &QAbstractButton::clicked, this, [this] { m_actions->exportSelected(); });

    SimilarFacesViewModel* model = &m_dependencies.model;
    // The loop works because these signals share one type. Each leads to the same full refresh, so
    // a new model property that affects the screen has to be added here.
    for (auto signal : {&SimilarFacesViewModel::queryImagePathChanged, &SimilarFacesViewModel::queryThumbnailChanged,
                        &SimilarFacesViewModel::isSearchingChanged, &SimilarFacesViewModel::matchedPersonNameChanged,
                        &SimilarFacesViewModel::allResultsChanged, &SimilarFacesViewModel::similarityThresholdChanged,
                        &SimilarFacesViewModel::statusTextChanged, &SimilarFacesViewModel::removedIdentifiersChanged,
                        &SimilarFacesViewModel::selectedForExportChanged, &SimilarFacesViewModel::isExportingChanged,
                        &SimilarFacesViewModel::isDeletingChanged, &SimilarFacesViewModel::exportProgressChanged})
        connect(model, signal, this, &SimilarFacesView::scheduleRefresh);
    // Sets the first state directly, since the model may already hold a search and no signal would
    // announce it.
    refresh();
}

SimilarFacesView::~SimilarFacesView() = default;

bool SimilarFacesView::showsDropZone() const
{
    return m_body->currentWidget() == m_dropZone;
}

// Merges a burst of signals into one refresh. If three arrive in a row, the first sets the flag
// and starts the timer, and the other two find the flag set and return. The zero timer fires once
// control is back in the event loop, and not at all if this view is destroyed first.
void SimilarFacesView::scheduleRefresh()
{
    if (std::exchange(m_refreshPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so a change signalled during the refresh schedules another
        // one instead of being lost.
        m_refreshPending = false;
        refresh();
    });
}

void SimilarFacesView::refresh()
{
    const SimilarFacesViewModel& model = m_dependencies.model;
    // Read once, so that the buttons, the count and the grid all work from the same list.
    const SimilarFacesViewModel::ResultList shown = model.results();

    const bool anyShown = !shown.isEmpty();
    m_deleteButton->setVisible(anyShown);
    m_exportButton->setVisible(anyShown);
    m_deleteButton->setText(model.isDeleting() ? QStringLiteral("Deleting...") : QStringLiteral("Delete Selected"));
    m_deleteButton->setFill(m_actions->canDelete() ? Palette::danger() : Palette::textFaint());
    m_exportButton->setText(model.isExporting() ? QStringLiteral("Exporting...") : QStringLiteral("Export Selected"));
    // Follows the ticks alone, not whether an export may start: a running export keeps its
    // gradient and is only dimmed to 0.6 below, while the delete button turns faint as soon as it
    // can't act.
    if (model.selectedForExport().isEmpty())
        m_exportButton->setFill(Palette::textFaint());
    else
        m_exportButton->setGradientFill();
    m_exportButton->setOpacity(model.isExporting() ? 0.6 : 1.0);
    m_deleteButton->updateGeometry();
    m_exportButton->updateGeometry();

    // Without a query photo the panels are hidden, so they are left as they were until the next
    // search shows them.
    if (!model.queryImagePath()) {
        m_body->setCurrentWidget(m_dropZone);
        return;
    }
    m_body->setCurrentIndex(1);
    m_queryPanel->refresh(shown.size(), model.allResults().size());
    m_results->refresh(shown);
}

void SimilarFacesView::browseForPhoto()
{
    if (!m_dependencies.chooseImage)
        return;
    // The view and the chooser are passed as parameters, not captured: a coroutine keeps its
    // parameters in its own frame, while captures would die with the lambda at the end of this
    // statement, before the chooser answers.
    [](QPointer<SimilarFacesView> self, ImageChooser choose) -> QCoro::Task<> {
        auto choosing = choose();
        const std::optional<QString> path = co_await choosing;
        // The screen may have closed while the chooser was open, or the user may have picked
        // nothing; either way no search starts.
        if (self && path)
            self->search(*path);
    }(this, m_dependencies.chooseImage);
}

void SimilarFacesView::search(const QString& path)
{
    // The model outlives the screen and ignores a search while one runs.
    m_dependencies.model.search(path);
}
