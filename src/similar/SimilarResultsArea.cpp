/*
 * Shows the ranked results given to refresh() as a grid of tiles, or a message page when there are
 * none. The list is kept in m_shown, which the cell binder indexes, so it has to be replaced
 * before the grid's sections are set. Ticking, removing and select-all write to the model and
 * redraw nothing here; the outcome appears with the next refresh(), while opening a tile is passed
 * on as a signal. A filter on the grid's viewport keeps the tile height in step with the column
 * width.
 */
#include "similar/SimilarResultsArea.h"

#include "engine/FullLibraryScanViewModel.h"
#include "similar/SimilarFaceTile.h"
#include "similar/SimilarFacesTexts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Texts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CellImageLoader.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TileGridView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Used both to set up the grid and to compute the tile height in fitTileHeight(); the two must
// agree, or the tiles would no longer be square above their caption.
constexpr int minimumTileWidth = 150;
constexpr int tileSpacing = 12;

QLabel* label(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* text = new QLabel(parent);
    // Status texts may carry what the user supplied: never markup.
    text->setTextFormat(Qt::PlainText);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return text;
}

} // namespace

// The toggle has to exist before its label, which takes it as parent, so their order in the header
// matters. The spinner starts without a parent and gets one from the message page's layout.
SimilarResultsArea::SimilarResultsArea(SimilarFacesViewModel& model, FullLibraryScanViewModel& engine,
                                       QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_engine(engine)
    , m_countBadge(label(Fonts::bold(Fonts::caption()), Palette::accent(), this))
    , m_selection(label(Fonts::caption(), Palette::textMuted(), this))
    , m_selectToggle(new TapArea(this))
    , m_selectToggleLabel(label(Fonts::bold(Fonts::caption()), Palette::accent(), m_selectToggle))
    , m_body(new QStackedWidget(this))
    , m_grid(new TileGridView(this))
    , m_spinner(new Spinner(Spinner::Size::regular))
    , m_message(label(Fonts::callout(), Palette::textMuted(), this))
{
    auto* header = new QHBoxLayout;
    QLabel* title = label(Fonts::headline(), Palette::textSecondary(), this);
    title->setText(QStringLiteral("Matches"));
    header->addWidget(title);
    m_countBadge->setContentsMargins(8, 3, 8, 3);
    m_countBadge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; }")
                                    .arg(Palette::accent().name(), Palette::accentSoft().name()));
    header->addWidget(m_countBadge);
    header->addStretch(1);
    header->addWidget(m_selection);
    auto* toggleLayout = new QHBoxLayout(m_selectToggle);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    toggleLayout->addWidget(m_selectToggleLabel);
    header->addWidget(m_selectToggle);

    m_grid->setShowsHeaders(false);
    m_grid->setMinimumTileWidth(minimumTileWidth);
    m_grid->setSpacing(tileSpacing);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->viewport()->setAutoFillBackground(false);
    // The viewport is watched rather than the grid, because its width also changes when a scroll
    // bar appears or goes.
    m_grid->viewport()->installEventFilter(this);
    // Signals are connected once, when a tile is made. They carry the identifier themselves, so a
    // tile can be bound to another result without being reconnected.
    m_grid->setCellFactory([this](QWidget* parent) {
        auto* tile = new SimilarFaceTile(parent);
        connect(tile, &SimilarFaceTile::openRequested, this, &SimilarResultsArea::openRequested);
        connect(tile, &SimilarFaceTile::toggleRequested, this,
                [this](const QString& identifier) { m_model.toggleSelection(identifier); });
        connect(tile, &SimilarFaceTile::removeRequested, this, &SimilarResultsArea::removeResult);
        return tile;
    });
    // Fills a tile from the result at the same position in m_shown; an index outside the list
    // leaves the tile untouched. The cast holds because the factory above creates nothing but
    // SimilarFaceTile. Ranks count from 1, so item 0 is shown as 1.
    m_grid->setCellBinder([this](QWidget* cell, TileIndex index) {
        if (index.item < 0 || index.item >= m_shown.size())
            return;
        auto* tile = static_cast<SimilarFaceTile*>(cell);
        const SimilarFacesViewModel::Result& result = m_shown[index.item];
        tile->bind(result, index.item + 1, m_engine.displayName(result.id),
                   m_model.selectedForExport().contains(result.id));
        const QSizeF side(SimilarFaceTile::thumbnailSide, SimilarFaceTile::thumbnailSide);
        // The image may arrive after the tile has been destroyed; the guarded pointer is then null
        // and the result is dropped.
        QPointer<SimilarFaceTile> target(tile);
        tile->imageLoader().load(result.id, CellImageLoader::photo(m_images, result.id, side),
                                 [target](const std::optional<QImage>& image) {
                                     if (target)
                                         target->setImage(image);
                                 });
    });

    auto* message = new QWidget;
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->addStretch(1);
    messageLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    messageLayout->addSpacing(10);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch(1);
    // The message page must be added first: refresh() selects it as index 0.
    m_body->addWidget(message);
    m_body->addWidget(m_grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_body, 1);

    connect(m_selectToggle, &QAbstractButton::clicked, this, &SimilarResultsArea::toggleSelectAll);
}

// Stores the list first, since the grid may ask the binder for cells as soon as its sections
// change. The header controls are hidden for an empty list, but their texts are still updated.
void SimilarResultsArea::refresh(const SimilarFacesViewModel::ResultList& shown)
{
    m_shown = shown;
    const bool any = !m_shown.isEmpty();
    // Counts the model's whole selection, not just the ticks among the results shown.
    const qsizetype selected = m_model.selectedForExport().size();
    m_countBadge->setVisible(any);
    m_selection->setVisible(any);
    m_selectToggle->setVisible(any);
    m_countBadge->setText(countText(m_shown.size()));
    m_selection->setText(SimilarFacesTexts::selectionCount(selected));
    m_selectToggleLabel->setText(SimilarFacesTexts::selectToggleTitle(selected, m_shown.size()));

    if (any) {
        m_body->setCurrentWidget(m_grid);
        // All results form one section without a title, matching the headers switched off in the
        // constructor.
        m_grid->setSections({{QString(), int(m_shown.size())}});
        return;
    }
    // Emptied as well as covered, so the grid keeps no positions that m_shown no longer has.
    m_grid->setSections({});
    m_body->setCurrentIndex(0);
    // The spinner shares the page with the message and shows only during a search. The text is
    // picked in order: search progress, then a match with every result filtered out, then the
    // invitation to drop a photo.
    m_spinner->setVisible(m_model.isSearching());
    if (m_model.isSearching())
        m_message->setText(m_model.statusText());
    else if (m_model.matchedPersonName())
        m_message->setText(QStringLiteral("No photos meet this similarity threshold — try lowering it."));
    else
        // Also after a search that found nobody: the query panel says why.
        m_message->setText(QStringLiteral("Results will appear here once you drop a photo."));
}

void SimilarResultsArea::toggleSelectAll()
{
    // Decides by number: with 5 results shown, 5 ticks clear the selection, while 3 ticks select
    // all. The same two counts choose the toggle's caption in refresh().
    if (m_model.selectedForExport().size() == m_shown.size())
        m_model.setSelectedForExport({});
    else
        m_model.selectAll();
}

// Hides a result by adding it to the model's removed set and also drops its tick, so a hidden
// photo does not stay selected for export. Repeating it for the same identifier changes nothing.
void SimilarResultsArea::removeResult(const QString& identifier)
{
    // The setters take whole sets, so copies are edited. Both are read before either is written,
    // which keeps the second write independent of whatever the first one sets off.
    SimilarFacesViewModel::IdentifierSet removed = m_model.removedIdentifiers();
    removed.insert(identifier);
    SimilarFacesViewModel::IdentifierSet selected = m_model.selectedForExport();
    selected.remove(identifier);
    m_model.setRemovedIdentifiers(std::move(removed));
    m_model.setSelectedForExport(std::move(selected));
}

// Only observes: the event goes on to the base class, so the viewport still handles its own
// resize.
bool SimilarResultsArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitTileHeight();
    return QWidget::eventFilter(watched, event);
}

void SimilarResultsArea::fitTileHeight()
{
    // Tiles are a square as wide as their column with the caption row under it.
    TileGridMetrics metrics;
    metrics.width = m_grid->viewport()->width();
    metrics.minimumTileWidth = minimumTileWidth;
    metrics.spacing = tileSpacing;
    // A single item is enough here, as only the column width is read from the layout. A column 180
    // wide gives a tile height of 180 plus the caption.
    const TileGridLayout layout({{QString(), 1}}, metrics);
    m_grid->setTileHeight(layout.tileWidth() + SimilarFaceTile::captionHeight);
}

QString SimilarResultsArea::messageText() const
{
    return m_body->currentWidget() == m_grid ? QString() : m_message->text();
}

// Asks isHidden() rather than isVisible(), which would also be false while the window itself is
// not on screen.
QString SimilarResultsArea::countBadgeText() const
{
    return m_countBadge->isHidden() ? QString() : m_countBadge->text();
}

QString SimilarResultsArea::selectionText() const
{
    return m_selection->isHidden() ? QString() : m_selection->text();
}

QString SimilarResultsArea::selectToggleText() const
{
    return m_selectToggle->isHidden() ? QString() : m_selectToggleLabel->text();
}
