#include "library/LibraryThumbnail.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CellImageLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cornerRadius = 10;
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
    if (identifier != m_identifier) {
        m_identifier = identifier;
        m_image.reset();
    }
    m_name = name;
    m_deleting = deleting;
    setToolTip(name);
    QPointer<LibraryThumbnail> self(this);
    m_loader->load(identifier, CellImageLoader::photo(m_images, identifier, imageSize),
                   [self](const std::optional<QImage>& image) {
                       if (!self)
                           return;
                       self->m_image = image;
                       self->update();
                   });
    update();
}

QRect LibraryThumbnail::squareRect() const
{
    return QRect(0, 0, width(), width());
}

QRect LibraryThumbnail::deleteButtonRect() const
{
    const QRect square = squareRect();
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
        return d.x() * d.x() + d.y() * d.y() <= (rect.width() / 2.0) * (rect.width() / 2.0);
    };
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
    m_pressed = event->button() == Qt::LeftButton ? targetAt(event->position().toPoint()) : Target::none;
    event->accept();
}

void LibraryThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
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

void LibraryThumbnail::paintButton(QPainter& painter, const QRect& rect, const QString& symbol) const
{
    painter.setPen(QPen(Palette::withOpacity(Qt::white, 0.25), 0.5));
    painter.setBrush(Palette::withOpacity(Qt::black, 0.65));
    painter.drawEllipse(QRectF(rect).adjusted(0.25, 0.25, -0.25, -0.25));
    const qreal side = 13;
    const QPixmap icon = Icons::pixmap(symbol, side, Qt::white, devicePixelRatioF());
    const QRectF iconRect(QRectF(rect).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.drawPixmap(iconRect.toRect(), icon);
}

void LibraryThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square = squareRect();

    painter.save();
    painter.setOpacity(m_deleting ? 0.4 : 1.0);
    QPainterPath clip;
    clip.addRoundedRect(square, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(square, Palette::placeholder());
    if (m_image && !m_image->isNull()) {
        // Fill the square, cutting what overflows.
        const QSizeF size = QSizeF(m_image->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(square.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter.drawImage(target, *m_image);
    }
    painter.restore();

    paintButton(painter, revealButtonRect(), QStringLiteral("magnifyingglass"));
    paintButton(painter, deleteButtonRect(), QStringLiteral("trash"));

    painter.setFont(Fonts::system(10));
    painter.setPen(Palette::textMuted());
    const QRect caption(0, int(square.bottom()) + 4, width(), height() - int(square.bottom()) - 4);
    const QString elided = painter.fontMetrics().elidedText(m_name, Qt::ElideMiddle, caption.width());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, elided);
}
