/*
 * Builds the viewer's widgets and keeps them in step with one PhotoViewerState. Buttons, keys,
 * strip clicks, engine renames and a new list change the state first, and its answer decides how
 * much is redrawn. A different photo goes through currentChanged(), which reloads the picture,
 * view, panel and chrome; zoom, rotation and panning go through applyView() alone. The thumbnails
 * wait for the main picture: loadStripPictures() is tried at several points and does nothing until
 * that picture has been drawn. The overlay controls are children of the picture area and are
 * placed by hand whenever it resizes or their content changes.
 */
#include "viewer/PhotoViewerView.h"

#include "engine/FullLibraryScanViewModel.h"
#include "ui/kit/GradientPill.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CellImageLoader.h"
#include "viewer/PhotoInfoPanel.h"
#include "viewer/SymbolButton.h"
#include "viewer/ViewerPictureArea.h"
#include "viewer/ViewerThumbnailStrip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>

namespace {

constexpr int overlayInset = 12;
// A fixed request size, independent of the widget's size and of the zoom, so resizing or zooming
// starts no new load.
const QSizeF pictureTarget(2000, 2000);
const ShadowStyle buttonShadow{QColor(0, 0, 0, qRound(255 * 0.15)), 3, QPointF(0, 1)};

void fillWindowBackground(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Palette::windowBackground());
    widget->setPalette(palette);
}

} // namespace

// The order matters: the picture area must exist before its loader and the viewing column, and the
// closing currentChanged() uses the panel, counter, chevrons and strip, so it has to come after
// all of them.
PhotoViewerView::PhotoViewerView(const ScreenEnvironment& environment, QStringList identifiers,
                                 QString initialIdentifier, CloseAction onClose, DeleteAction onDelete, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_state(std::move(identifiers), std::move(initialIdentifier))
{
    fillWindowBackground(this);
    // The viewer must be able to hold the focus itself: the arrow shortcuts below work only while
    // the focus is on it or on one of its children.
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The picture's decode starts before anything else is built, so the two overlap; the load
    // that currentChanged() asks for below is then the same one and is not started again.
    m_picture = new ViewerPictureArea(this);
    m_pictureLoader = new CellImageLoader(m_picture);
    loadCurrentImage();
    row->addWidget(buildViewingColumn(), 1);

    // Left empty without a delete action, which is how the panel learns to offer none. Otherwise
    // the current photo is read at the time of the call, so after stepping it is the photo on
    // screen that is passed on and not the one the viewer opened with.
    std::function<void()> deleteCurrent;
    if (onDelete)
        deleteCurrent = [this, onDelete] { onDelete(m_state.current()); };
    auto* scroll = new QScrollArea(this);
    scroll->setFixedWidth(320);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the fixed 320-point column, so with the horizontal bar off
    // only the height can scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* padded = new QWidget(scroll);
    fillWindowBackground(padded);
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(14, 14, 14, 14);
    m_panel = new PhotoInfoPanel(m_environment, m_state.current(), std::move(onClose), std::move(deleteCurrent), padded);
    paddedLayout->addWidget(m_panel);
    scroll->setWidget(padded);
    row->addWidget(scroll);

    // The rename field keeps Left and Right for its caret: stepping would close the editor
    // and lose what was typed.
    auto* left = new QShortcut(QKeySequence(Qt::Key_Left), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(left, &QShortcut::activated, this, [this] { stepKey(false); });
    auto* right = new QShortcut(QKeySequence(Qt::Key_Right), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(right, &QShortcut::activated, this, [this] { stepKey(true); });

    // When the current photo is unaffected, another entry of the list may still have a new name,
    // so the strip is given its items again either way. Using the viewer as context ends the
    // connection with it.
    connect(&m_environment.engine, &FullLibraryScanViewModel::photoRenamed, this,
            [this](const FullLibraryScanViewModel::RenameEvent& event) {
                if (m_state.applyRename(event.oldIdentifier, event.newIdentifier))
                    currentChanged();
                else
                    refreshChrome();
            });
    currentChanged();
}

// Needs m_picture to exist already. The counter, tools, chevrons and strip are its children but
// sit in no layout; the event filter installed here lets layoutOverlays() follow its size.
QWidget* PhotoViewerView::buildViewingColumn()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(m_picture);
    m_picture->installEventFilter(this);
    connect(m_picture, &ViewerPictureArea::dragChanged, this, [this](QPointF translation) {
        m_state.dragChanged(translation);
        applyView(false);
    });
    connect(m_picture, &ViewerPictureArea::dragEnded, this, [this] { m_state.dragEnded(); });
    connect(m_picture, &ViewerPictureArea::doubleClicked, this, &PhotoViewerView::toggleZoom);
    // Releases the thumbnails that loadStripPictures() held back while the main picture was still
    // waiting to be painted.
    connect(m_picture, &ViewerPictureArea::resultDrawn, this, &PhotoViewerView::loadStripPictures);

    m_counter = new GradientPill({}, m_picture);
    m_counter->setSymbol(QStringLiteral("photo"));
    m_counter->setFont(Fonts::system(12, QFont::Bold));
    m_counter->setPadding(QMargins(12, 7, 12, 7));
    m_counter->setSpacing(8);
    m_counter->setFill(QColor(0, 0, 0, qRound(255 * 0.55)));
    // The pill is a button by type but only shows text, so presses and drags that start on it must
    // reach the picture beneath.
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_counter->setFocusPolicy(Qt::NoFocus);
    const std::tuple<const char*, const char*, void (PhotoViewerView::*)()> toolSpecs[] = {
        {"minus.magnifyingglass", "Zoom out", &PhotoViewerView::zoomOut},
        {"plus.magnifyingglass", "Zoom in", &PhotoViewerView::zoomIn},
        {"arrow.clockwise", "Rotate (view only — the file isn't changed)", &PhotoViewerView::rotate},
        {"arrow.up.left.and.arrow.down.right", "Fit to window", &PhotoViewerView::fitToWindow},
    };
    // The tools are stored from left to right; layoutOverlays() walks them backwards from the
    // right edge.
    for (const auto& [symbol, help, action] : toolSpecs) {
        SymbolButton* button = makeOverlayButton(QString::fromUtf8(symbol), QString::fromUtf8(help), 34, 14);
        connect(button, &QAbstractButton::clicked, this, action);
        m_tools << button;
    }
    m_previous = makeOverlayButton(QStringLiteral("chevron.left"),
                                   QCoreApplication::translate("PhotoViewer", "Previous photo"), 38, 15);
    m_next = makeOverlayButton(QStringLiteral("chevron.right"), QCoreApplication::translate("PhotoViewer", "Next photo"),
                               38, 15);
    connect(m_previous, &QAbstractButton::clicked, this, &PhotoViewerView::showPrevious);
    connect(m_next, &QAbstractButton::clicked, this, &PhotoViewerView::showNext);

    m_strip = new ViewerThumbnailStrip(m_images, m_picture);
    connect(m_strip, &ViewerThumbnailStrip::photoClicked, this, &PhotoViewerView::showPhoto);
    return column;
}

// No corner radius is given, so the shape is a circle of diameter `side`. The widget itself is
// larger, because its size hint adds the reach of the shadow.
SymbolButton* PhotoViewerView::makeOverlayButton(const QString& symbol, const QString& help, int side, qreal symbolSize)
{
    auto* button = new SymbolButton({symbol, symbolSize, Palette::textSecondary(), {side, side}, std::nullopt,
                                     QColor(255, 255, 255, qRound(255 * 0.92)), buttonShadow, 1.0},
                                    m_picture);
    button->setToolTip(help);
    return button;
}

// The event is only observed and then passed on, so the picture area still handles its own resize.
bool PhotoViewerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::Resize)
        layoutOverlays();
    return QWidget::eventFilter(watched, event);
}

void PhotoViewerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The arrow keys work as soon as the viewer is on screen.
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
}

// Works from size hints, so it must run again after the counter text or the strip's items change.
// The shadow margin is measured on the next button, whose shape is 38 points wide: a hint of 46
// gives (46 - 38) / 2 = 4. The tools share that shadow and so that margin.
void PhotoViewerView::layoutOverlays()
{
    const QRect area = m_picture->rect();
    // The overlay buttons carry their shadow as a margin; their shapes sit 12 points in.
    const int margin = (m_next->sizeHint().width() - 38) / 2;
    m_counter->resize(m_counter->sizeHint());
    m_counter->move(overlayInset, overlayInset);
    int right = area.width() - overlayInset;
    // `right` is the right edge of the next shape, without its shadow. With an area 600 wide, a
    // margin of 4 and hints of 42, the last tool is placed at 588 + 4 - 42 = 550 and its shape
    // spans 554 to 588. `right` then drops by 42 - 8 + 8 to 546, leaving 8 points between the
    // shapes.
    for (auto it = m_tools.crbegin(); it != m_tools.crend(); ++it) {
        const QSize size = (*it)->sizeHint();
        (*it)->setGeometry(QRect(QPoint(right + margin - size.width(), overlayInset - margin), size));
        right -= size.width() - 2 * margin + 8;
    }
    const QSize chevron = m_previous->sizeHint();
    m_previous->setGeometry(QRect(QPoint(overlayInset - margin, (area.height() - chevron.height()) / 2), chevron));
    m_next->setGeometry(QRect(QPoint(area.width() - overlayInset + margin - chevron.width(),
                                     (area.height() - chevron.height()) / 2),
                              chevron));
    const QSize strip = m_strip->sizeHint();
    m_strip->setGeometry(QRect(QPoint((area.width() - strip.width()) / 2, area.height() - overlayInset + margin - strip.height()),
                               strip));
}

// Even when the photo stays, its position, the total and its neighbours may have changed, so the
// counter, chevrons and strip are refreshed.
void PhotoViewerView::setIdentifiers(const QStringList& identifiers)
{
    if (m_state.setIdentifiers(identifiers))
        currentChanged();
    else
        refreshChrome();
}

// On the first photo the state is asked for index -1, refuses it and nothing is reloaded.
void PhotoViewerView::showPrevious()
{
    if (m_state.showPrevious())
        currentChanged();
}

void PhotoViewerView::showNext()
{
    if (m_state.showNext())
        currentChanged();
}

void PhotoViewerView::showPhoto(const QString& identifier)
{
    if (m_state.setCurrent(identifier))
        currentChanged();
}

// Only the keys are held back during a rename; the chevrons and the strip still step.
void PhotoViewerView::stepKey(bool forward)
{
    if (m_panel->isRenameFieldFocused())
        return;
    forward ? showNext() : showPrevious();
}

void PhotoViewerView::zoomIn()
{
    m_state.zoomIn();
    applyView(false);
}

void PhotoViewerView::zoomOut()
{
    m_state.zoomOut();
    applyView(false);
}

void PhotoViewerView::rotate()
{
    m_state.rotate();
    applyView(true);
}

void PhotoViewerView::fitToWindow()
{
    m_state.fitToWindow();
    applyView(true);
}

void PhotoViewerView::toggleZoom()
{
    m_state.toggleZoom();
    applyView(true);
}

// Turning, fitting and double-clicking are animated. Drags are not, so the picture stays under the
// pointer, and neither is a change of photo, so the new one does not glide in from the previous
// one's view.
void PhotoViewerView::applyView(bool animated)
{
    m_picture->setView({m_state.zoom(), m_state.rotation(), m_state.offset()}, animated);
}

// The load has to begin before refreshChrome(), which tries to load the strip and is held back by
// the picture's loading state.
void PhotoViewerView::currentChanged()
{
    // The main picture asks for its load slot first; the strip's cells load once it is shown.
    loadCurrentImage();
    applyView(false);
    m_panel->setIdentifier(m_state.current());
    refreshChrome();
}

void PhotoViewerView::refreshChrome()
{
    m_counter->setText(m_state.counterText());
    m_previous->setEnabled(m_state.hasPrevious());
    m_previous->setOpacity(m_state.hasPrevious() ? 1.0 : 0.35);
    m_next->setEnabled(m_state.hasNext());
    m_next->setOpacity(m_state.hasNext() ? 1.0 : 0.35);
    m_strip->setItems(m_state.stripItems(), m_state.current(), m_state.hasPrevious(), m_state.hasNext());
    loadStripPictures();
    // The counter and strip are placed by their size hints, which can change with the content just
    // set: "10 / 12" is wider than "9 / 12".
    layoutOverlays();
}

void PhotoViewerView::loadStripPictures()
{
    // The main picture has the load slots and the machine to itself until it is on screen;
    // the strip's cells follow. Until the constructor has made the strip, the refresh at its
    // end does this.
    if (!m_strip || m_picture->isLoading() || m_picture->awaitsFirstPaint())
        return;
    m_strip->loadPictures();
}

// The identifier is copied into the callback because the current photo may change before the
// result arrives. An empty result is handed to the picture area too, and pictureApplied comes
// last, so its listeners find the result already set.
void PhotoViewerView::loadCurrentImage()
{
    // A decode already under way still finishes; the loader drops its result.
    const QString identifier = m_state.current();
    m_pictureLoader->load(identifier, CellImageLoader::photo(m_images, identifier, pictureTarget),
                          [this, identifier](const std::optional<QImage>& image) {
                              m_picture->setImage(image);
                              loadStripPictures();
                              emit pictureApplied(identifier, image.has_value());
                          });
    // A cached picture is applied within load(): no spinner to show and hide again.
    if (m_pictureLoader->isLoading())
        m_picture->setLoading();
}
