/*
 * Draws the row of thumbnails and brings its cells in line with each new list of identifiers.
 * setItems() keeps the cells whose identifier stays, retires the others, makes the missing ones
 * and puts them all back between the two chevrons in list order; pictures start only with
 * loadPictures(), which needs the order recorded there. A loaded picture empties the cell's cached
 * drawing, so the next paint renders it again. Outline and fading are added over that cache at
 * paint time, so a change of the current photo scales nothing. A click on a cell leaves the strip
 * as photoClicked() with its identifier.
 */
#include "viewer/ViewerThumbnailStrip.h"

#include "services/images/ImageSourceService.h"
#include "ui/kit/WidgetRendering.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shadow.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/CellImageLoader.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal cellRadius = 8;
// Used both for the margins and for the painting, so the room kept around the capsule fits the
// shadow drawn there.
const ShadowStyle stripShadow{QColor(0, 0, 0, qRound(255 * 0.15)), 4, QPointF(0, 1)};

// Whole-number margins, rounded up so that no part of the shadow is cut: an extent of 4.2 gives 5.
QMargins shadowMargins()
{
    const ShadowStyle shadows[] = {stripShadow};
    const QMarginsF extent = Shadow::extent(shadows);
    return QMargins(std::ceil(extent.left()), std::ceil(extent.top()), std::ceil(extent.right()),
                    std::ceil(extent.bottom()));
}

} // namespace

ViewerThumbnail::ViewerThumbnail(QString identifier, const ImageSourceService& images, QWidget* parent)
    : QAbstractButton(parent)
    , m_identifier(std::move(identifier))
    , m_images(images)
    , m_loader(new CellImageLoader(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(44, 44);
}

void ViewerThumbnail::load()
{
    m_loader->load(m_identifier, CellImageLoader::photo(m_images, m_identifier, QSizeF(100, 100)),
                   [this](const std::optional<QImage>& image) {
                       // A thumbnail that cannot load keeps its placeholder.
                       if (!image)
                           return;
                       m_image = image;
                       // An empty pixmap no longer has the cell's device size, so renderOnce()
                       // draws again; otherwise the placeholder would stay on screen.
                       m_rendered = QPixmap();
                       update();
                       emit imageApplied();
                   });
}

void ViewerThumbnail::retire()
{
    // Cancelled first, then hidden at once, because the object itself lives on until the event
    // loop deletes it.
    m_loader->cancel();
    hide();
    deleteLater();
}

void ViewerThumbnail::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void ViewerThumbnail::paintEvent(QPaintEvent*)
{
    renderOnce(m_rendered, *this, false, [this](QPainter& onto) { render(onto); });
    QPainter painter(this);
    painter.setOpacity(m_current ? 1.0 : 0.75);
    painter.drawPixmap(0, 0, m_rendered);
    if (m_current) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::warning(), 2.5));
        // Moved in by half the pen's width (2.5 / 2 = 1.25), so the outer edge of the stroke meets
        // the cell's edge instead of being cut there.
        painter.drawPath(Shapes::continuousRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), cellRadius));
    }
}

void ViewerThumbnail::render(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(rect());
    const QPainterPath shape = Shapes::continuousRoundedRect(square, cellRadius);
    // Painted under the picture too, so it shows while there is no picture and through see-through
    // pixels.
    painter.fillPath(shape, Palette::placeholder());
    if (m_image && !m_image->isNull()) {
        painter.save();
        painter.setClipPath(shape);
        // Fill the square, cropping the longer side.
        const QSizeF filled = QSizeF(m_image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // A 400 by 300 photo becomes about 58.7 by 44; centred, it stands out about 7.3 at the
        // left and right, which the clip cuts off.
        QRectF target(QPointF(), filled);
        target.moveCenter(square.center());
        painter.drawImage(target, *m_image);
        painter.restore();
    }
}

ViewerThumbnailStrip::ViewerThumbnailStrip(const ImageSourceService& images, QWidget* parent)
    : QWidget(parent)
    , m_images(images)
    , m_row(new QHBoxLayout(this))
    , m_previous(new SymbolLabel(QStringLiteral("chevron.left"), 11, Palette::textSecondary(), this))
    , m_next(new SymbolLabel(QStringLiteral("chevron.right"), 11, Palette::textSecondary(), this))
{
    // The shadow's room is added here and taken off again in paintEvent(), so the cells sit 12 and
    // 8 points inside the capsule, not inside the widget.
    m_row->setContentsMargins(QMargins(12, 8, 12, 8) + shadowMargins());
    m_row->setSpacing(8);
    m_row->addWidget(m_previous);
    m_row->addWidget(m_next);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ViewerThumbnailStrip::setItems(const QStringList& identifiers, const QString& current, bool morePrevious,
                                    bool moreNext)
{
    // Set before the early return below, since the cells can stay the same while the photos beyond
    // them change.
    m_previous->setTint(morePrevious ? Palette::textSecondary() : Palette::textFaint());
    m_next->setTint(moreNext ? Palette::textSecondary() : Palette::textFaint());
    if (identifiers == m_order) {
        // The same cells in the same places (stepping at either end of a list): only the
        // outline moves, without taking the row apart.
        for (ViewerThumbnail* cell : std::as_const(m_cells))
            cell->setCurrent(cell->identifier() == current);
        return;
    }
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (identifiers.contains(it.key())) {
            ++it;
            continue;
        }
        // retire() only schedules the deletion, so the cell is still a live object here; erase()
        // gives the next entry, which is why only the other branch advances.
        m_row->removeWidget(it.value());
        it.value()->retire();
        it = m_cells.erase(it);
    }
    // The kept cells leave the layout but stay children of the strip and entries of the hash. With
    // only the chevrons left in the row, the positions counted below are right.
    for (ViewerThumbnail* cell : std::as_const(m_cells))
        m_row->removeWidget(cell);
    int position = 1; // after the leading chevron
    for (const QString& identifier : identifiers) {
        ViewerThumbnail* cell = m_cells.value(identifier);
        if (!cell) {
            cell = new ViewerThumbnail(identifier, m_images, this);
            // The identifier is captured by value because the connection outlives this loop.
            connect(cell, &QAbstractButton::clicked, this, [this, identifier] { emit photoClicked(identifier); });
            m_cells.insert(identifier, cell);
        }
        cell->setCurrent(identifier == current);
        m_row->insertWidget(position++, cell);
        cell->show();
    }
    m_order = identifiers;
    // Each photo has one cell, so each is listed once; cells() would otherwise return the same
    // cell twice.
    m_order.removeDuplicates();
    adjustSize();
}

void ViewerThumbnailStrip::loadPictures()
{
    // In strip order, so the load slots go left to right.
    for (ViewerThumbnail* cell : cells())
        cell->load();
}

QList<ViewerThumbnail*> ViewerThumbnailStrip::cells() const
{
    // setItems() records the order after filling the hash, so each identifier here has its cell;
    // before the first call the list is empty.
    QList<ViewerThumbnail*> result;
    for (const QString& identifier : m_order)
        result << m_cells.value(identifier);
    return result;
}

QSize ViewerThumbnailStrip::sizeHint() const
{
    return m_row->sizeHint();
}

void ViewerThumbnailStrip::paintEvent(QPaintEvent*)
{
    // The strip is one cell narrower or wider at either end of a list: stepping there swaps
    // between a few sizes, each drawn (with its blurred shadow) only once.
    const QPixmap& background = renderOncePerSize(m_backgrounds, 4, *this, [this](QPainter& onto) {
        onto.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect()).marginsRemoved(shadowMargins());
        const ShadowStyle shadows[] = {stripShadow};
        // The shadow goes first because the fill covers its inner part; a radius of half the
        // height makes the ends full half circles.
        Shadow::paint(onto, capsule, capsule.height() / 2, shadows);
        onto.fillPath(Shapes::capsule(capsule), QColor(255, 255, 255, qRound(255 * 0.92)));
    });
    QPainter painter(this);
    painter.drawPixmap(0, 0, background);
}
