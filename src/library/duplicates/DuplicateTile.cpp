/*
 * Paints one photo of a group and turns clicks into signals; it changes no mark itself. bind()
 * stores a state and asks for the picture, paintEvent() draws from that state alone, and a new
 * mark shows once the owner binds again. The reveal button is a child over the lower right icon,
 * so its clicks don't reach the tile's own handler.
 */
#include "library/duplicates/DuplicateTile.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/TapArea.h"

#include <QPainter>

namespace {
constexpr qreal cornerRadius = 8;
constexpr qreal symbolSize = 12;
constexpr int inset = 3;
const QSizeF thumbnailSize(200, 200);

// The icon with a soft dark edge so white marks read on light photos.
void drawShadowedIcon(QPainter& painter, const QString& symbol, const QColor& tint, const QPointF& at)
{
    const QPixmap shadow = Icons::pixmap(symbol, symbolSize, QColor(0, 0, 0, 84), painter.device()->devicePixelRatioF());
    // Four copies shifted by half a pixel stand in for a blur; the tinted icon then covers their
    // middle.
    for (const QPointF offset : {QPointF(-0.5, 0), QPointF(0.5, 0), QPointF(0, -0.5), QPointF(0, 0.5)})
        painter.drawPixmap(at + offset, shadow);
    painter.drawPixmap(at, Icons::pixmap(symbol, symbolSize, tint, painter.device()->devicePixelRatioF()));
}
} // namespace

DuplicateTile::DuplicateTile(QWidget* parent)
    : QAbstractButton(parent), m_image(this), m_reveal(new TapArea(this))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // The icon is painted from 49 to 61 on both axes (64 - 3 - 12 = 49). The click area starts at
    // 47 and is 16 wide, which leaves a margin of 2 around it.
    m_reveal->setGeometry(side - inset - int(symbolSize) - 2, side - inset - int(symbolSize) - 2, int(symbolSize) + 4,
                          int(symbolSize) + 4);
    m_reveal->setAccessibleName(QStringLiteral("Reveal"));
    connect(this, &QAbstractButton::clicked, this, &DuplicateTile::handleTap);
    // Reads the state at the moment of the click, so a tile bound to another photo reveals that
    // one.
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { emit revealRequested(m_state.identifier); });
}

void DuplicateTile::bind(const State& state, const ImageSourceService& images)
{
    m_state = state;
    setAccessibleName(state.identifier);
    m_image.show(state.identifier, images, thumbnailSize);
    update();
}

// Works on a copy of the state, because a listener of the first signal may bind this tile anew.
// The second signal must still name the clicked photo and the opposite of the mark it showed.
void DuplicateTile::handleTap()
{
    // Preview first; a tile that only previews (Auto Mark on) changes no mark.
    const State state = m_state;
    emit previewRequested(state.identifier);
    if (state.isInteractive)
        emit toggleRequested(state.identifier, !state.isMarkedForRemoval);
}

void DuplicateTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, side, side);
    const QPainterPath shape = Shapes::continuousRoundedRect(square, cornerRadius);

    // The mark dims the picture and its outline, not the badge and icons over them.
    painter.save();
    painter.setOpacity(m_state.isMarkedForRemoval ? 0.4 : 1.0);
    painter.setClipPath(shape);
    painter.fillPath(shape, Palette::placeholder());
    const QImage& image = m_image.image();
    if (!image.isNull()) {
        // Fills the square and centres the overflow: an image of 400 by 200 becomes 128 by 64 and
        // starts at x = -32, so the clip cuts 32 from each side.
        const QSizeF filled = QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(square.center().x() - filled.width() / 2, square.center().y() - filled.height() / 2,
                            filled.width(), filled.height());
        painter.drawImage(target, image);
    }
    if (m_state.isPreviewed) {
        // The outline is drawn without the clip, whose edge would cut into its own. The inset of
        // 1.25 is half the pen width, which keeps the whole stroke inside the tile.
        painter.setClipping(false);
        painter.setPen(QPen(Palette::accent(), 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::continuousRoundedRect(square.adjusted(1.25, 1.25, -1.25, -1.25), cornerRadius));
    }
    // Brings back full opacity and no clip for what follows.
    painter.restore();

    if (m_state.isBest) {
        const QFont font = Fonts::system(8, QFont::Bold);
        const QString text = QStringLiteral("Best");
        const QFontMetricsF metrics(font);
        const QRectF badge(4, 4, metrics.horizontalAdvance(text) + 10, metrics.height() + 3);
        painter.fillPath(Shapes::capsule(badge), Palette::success());
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    const bool marked = m_state.isMarkedForRemoval;
    // The box sits in the top right corner, also on tiles that take no marks by hand, where it
    // only shows the state.
    drawShadowedIcon(painter, marked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                     marked ? Palette::danger() : QColor(Qt::white), QPointF(side - inset - symbolSize, inset));
    drawShadowedIcon(painter, QStringLiteral("magnifyingglass.circle.fill"), Qt::white,
                     QPointF(side - inset - symbolSize, side - inset - symbolSize));
}
