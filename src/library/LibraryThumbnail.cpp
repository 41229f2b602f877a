/*
 * Shows one photo as a tile, with a cropped rounded square, two round buttons and a shortened
 * name, and turns left clicks into open, reveal or delete signals. bind sets the photo and starts
 * loading its image; the callback stores the result and asks for a repaint, and renderedSquare
 * does the costly scaling at the next paint. The square and the shortened name are cached until
 * the photo, name, size or pixel ratio they depend on changes. Painting and hit testing share the
 * same rectangle methods, so a button moved there moves in both.
 */
#include "library/LibraryThumbnail.h"

#include "ui/kit/PlainText.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CellImageLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace {
constexpr qreal cornerRadius = 10;
// The padding keeps the delete button off the square's right and bottom edges; the spacing
// separates the two circles and is also built into their shared pixmap.
constexpr int buttonPadding = 6;
constexpr int buttonSpacing = 6;
} // namespace

LibraryThumbnail::LibraryThumbnail(const ImageSourceService& images, QWidget* parent)
    : QWidget(parent)
    , m_images(images)
    , m_loader(new CellImageLoader(this))
{
    setCursor(Qt::PointingHandCursor);
}

void LibraryThumbnail::bind(const QString& identifier, const QString& name, bool deleting)
{
    // Binding the same photo again keeps its picture, so the tile does not fall back to the
    // placeholder. Another photo drops it at once, or the old picture would stand above the new
    // name until loading ends.
    if (identifier != m_identifier) {
        m_identifier = identifier;
        m_image.reset();
        m_square = QPixmap();
    }
    if (name != m_name) {
        m_name = name;
        // No caption is -1 wide, so the next paint has to shorten the new name.
        m_elidedWidth = -1;
    }
    m_deleting = deleting;
    setToolTip(plainToolTip(name));
    // The callback holds the tile weakly, so an image delivered after the tile is destroyed is
    // ignored.
    QPointer<LibraryThumbnail> self(this);
    m_loader->load(identifier, CellImageLoader::photo(m_images, identifier, imageSize),
                   [self](const std::optional<QImage>& image) {
                       if (!self)
                           return;
                       self->m_image = image;
                       self->m_square = QPixmap();
                       self->update();
                   });
    update();
}

QRect LibraryThumbnail::squareRect() const
{
    // The side follows the width alone; whatever height remains below belongs to the caption.
    return QRect(0, 0, width(), width());
}

QRect LibraryThumbnail::deleteButtonRect() const
{
    const QRect square = squareRect();
    // QRect's right and bottom are the last pixels inside, hence the + 1. With a width of 160 and
    // a button side of 24, the button starts at 160 - 6 - 24 = 130 and leaves 6 pixels free.
    return QRect(square.right() + 1 - buttonPadding - buttonSide, square.bottom() + 1 - buttonPadding - buttonSide,
                 buttonSide, buttonSide);
}

QRect LibraryThumbnail::revealButtonRect() const
{
    return deleteButtonRect().translated(-(buttonSide + buttonSpacing), 0);
}

LibraryThumbnail::Target LibraryThumbnail::targetAt(const QPoint& point) const
{
    // The buttons answer inside their circles only.
    const auto inCircle = [&point](const QRect& rect) {
        const QPointF d = QPointF(point) - QRectF(rect).center();
        // Compares squared distances, which spares a square root. The corners of a button's
        // rectangle lie outside the circle and count as the square.
        return d.x() * d.x() + d.y() * d.y() <= (rect.width() / 2.0) * (rect.width() / 2.0);
    };
    // The buttons lie within the square, so they must be tested first; otherwise a click on them
    // would open the photo.
    if (inCircle(deleteButtonRect()))
        return Target::remove;
    if (inCircle(revealButtonRect()))
        return Target::reveal;
    if (squareRect().contains(point))
        return Target::square;
    return Target::none;
}

void LibraryThumbnail::mousePressEvent(QMouseEvent* event)
{
    // Pressing any other button clears the remembered target, which cancels a left click in
    // progress.
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position().toPoint()) : Target::none;
    event->accept();
}

void LibraryThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared on every release, so an old press cannot pair with a later one. A click counts only
    // if it ends on the target where it began; sliding off cancels it.
    const Target pressed = std::exchange(m_pressed, Target::none);
    if (event->button() != Qt::LeftButton || pressed == Target::none || targetAt(event->position().toPoint()) != pressed)
        return;
    // The signal may lead the screen to rebind or drop this tile: copy what it carries.
    const QString identifier = m_identifier;
    switch (pressed) {
    case Target::square:
        emit openRequested(identifier);
        break;
    case Target::reveal:
        emit revealRequested(identifier);
        break;
    case Target::remove:
        emit deleteRequested(identifier);
        break;
    case Target::none:
        break;
    }
}

void LibraryThumbnail::resizeEvent(QResizeEvent*)
{
    m_square = QPixmap();
    m_elidedWidth = -1;
}

const QPixmap& LibraryThumbnail::renderedSquare()
{
    const qreal ratio = devicePixelRatioF();
    // The ratio is compared here because it can change without a bind or a resize, as when the
    // window moves to another screen.
    if (!m_square.isNull() && m_square.devicePixelRatio() == ratio)
        return m_square;
    const QRectF square(QPointF(0, 0), QSizeF(squareRect().size()));
    // Allocated in device pixels but painted in logical units: a side of 160 at ratio 2 gives 320
    // by 320 pixels, still addressed as 160.
    m_square = QPixmap((square.size() * ratio).toSize());
    m_square.setDevicePixelRatio(ratio);
    m_square.fill(Qt::transparent);
    QPainter painter(&m_square);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(square, cornerRadius, cornerRadius);
    // Serves twice: as the placeholder while there is no image, and as the mask that gives the
    // image its rounded corners.
    painter.fillPath(shape, Palette::placeholder());
    if (m_image && !m_image->isNull()) {
        // Fill the square, cutting what overflows; drawn into the shape's own pixels so its
        // corners keep their smooth edge.
        const QSizeF size = QSizeF(m_image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // Centred, so both sides lose the same amount. A 400 by 300 image in a square of 150 is
        // scaled to 200 by 150 and starts at 75 - 100 = -25.
        const QRectF target(square.center() - QPointF(size.width() / 2, size.height() / 2), size);
        // This mode keeps the image only where the pixmap is already opaque, so the shape has to
        // be filled first.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(target, *m_image);
    }
    return m_square;
}

// The two round buttons side by side, the same on every tile, so drawn once per pixel ratio.
QPixmap LibraryThumbnail::buttonsPixmap(qreal devicePixelRatio)
{
    // The pixel ratio is the only input that varies. Anything else that comes to affect the
    // drawing must join the key, or tiles would get an outdated pixmap.
    const QString key = QStringLiteral("library-thumbnail-buttons@%1").arg(devicePixelRatio);
    QPixmap buttons;
    if (QPixmapCache::find(key, &buttons))
        return buttons;
    const QSizeF size(2 * buttonSide + buttonSpacing, buttonSide);
    buttons = QPixmap((size * devicePixelRatio).toSize());
    buttons.setDevicePixelRatio(devicePixelRatio);
    buttons.fill(Qt::transparent);
    QPainter painter(&buttons);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The order must match the button rectangles: reveal on the left, delete on the right.
    const QString symbols[] = {QStringLiteral("magnifyingglass"), QStringLiteral("trash")};
    for (int i = 0; i < 2; ++i) {
        const QRectF rect(i * (buttonSide + buttonSpacing), 0, buttonSide, buttonSide);
        painter.setPen(QPen(Palette::withOpacity(Qt::white, 0.25), 0.5));
        painter.setBrush(Palette::withOpacity(Qt::black, 0.65));
        // Inset by half the pen's width, so the outline stays within the circle's rectangle.
        painter.drawEllipse(rect.adjusted(0.25, 0.25, -0.25, -0.25));
        const qreal side = 13;
        const QPixmap icon = Icons::pixmap(symbols[i], side, Qt::white, devicePixelRatio);
        painter.drawPixmap(QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), icon,
                           QRectF(icon.rect()));
    }
    // The painter has to let go of the pixmap before the cache and the caller share it.
    painter.end();
    QPixmapCache::insert(key, buttons);
    return buttons;
}

void LibraryThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect square = squareRect();
    // Dimmed while its photo is being deleted; the buttons stay at full strength.
    painter.setOpacity(m_deleting ? 0.4 : 1.0);
    painter.drawPixmap(square.topLeft(), renderedSquare());
    painter.setOpacity(1.0);
    // One pixmap holds both buttons and their gap, so placing it at the left one puts the right
    // one exactly over deleteButtonRect.
    painter.drawPixmap(revealButtonRect().topLeft(), buttonsPixmap(devicePixelRatioF()));

    // Starts 4 below the square: with a width of 160 the bottom is 159, so the caption begins at
    // 164 and takes the remaining height.
    const QRect caption(0, square.bottom() + 1 + 4, width(), height() - square.bottom() - 1 - 4);
    painter.setFont(Fonts::system(10));
    painter.setPen(Palette::textMuted());
    // Measuring text on every paint is avoided while the width holds. The font must already be set
    // on the painter, since its metrics decide where the name is cut.
    if (m_elidedWidth != caption.width()) {
        m_elidedName = painter.fontMetrics().elidedText(m_name, Qt::ElideMiddle, caption.width());
        m_elidedWidth = caption.width();
    }
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_elidedName);
}
