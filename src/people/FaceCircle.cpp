/*
 * Draws a round face image over a grey disc, with an optional text capsule at the lower right. The
 * setters store what they are given and ask for a repaint, and paintEvent draws from that stored
 * state, so an image that arrives late appears at the next paint. showFace connects the widget to
 * its cell's loader, whose callback ends in setImage.
 */
#include "people/FaceCircle.h"

#include "people/ImageFill.h"
#include "services/records/PersonRecord.h"
#include "ui/widgets/CellImageLoader.h"
#include "ui/kit/SystemColors.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
// Room for the badge, which hangs 4 points right of and 2 below the face's corner.
constexpr int badgeRoomRight = 16;
constexpr int badgeRoomBottom = 6;
} // namespace

FaceCircle::FaceCircle(int side, bool withBadge, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
    , m_withBadge(withBadge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Badge room is added on both sides so that the circle, which paintEvent centres, stays in the
    // middle: a side of 64 with a badge gives 96 x 70, the face running from x = 16 to 80.
    setFixedSize(side + (withBadge ? 2 * badgeRoomRight : 0), side + (withBadge ? badgeRoomBottom : 0));
}

void FaceCircle::setImage(std::optional<QImage> image)
{
    m_image = std::move(image);
    update();
}

void FaceCircle::showFace(CellImageLoader& loader, const ImageSourceService& images, const PersonRecord& person)
{
    const QString key = person.id.toString() + QLatin1Char('|') + person.representativeAssetID;
    // Compared before load() is handed the new key; the same key keeps the face on show, so a
    // rebind does not flicker.
    if (loader.key() != key)
        setImage(std::nullopt);
    loader.load(key, CellImageLoader::personThumbnail(images, person, m_side),
                [this](const std::optional<QImage>& image) { setImage(image); });
}

void FaceCircle::setBadgeText(const QString& text)
{
    if (m_badge == text)
        return;
    m_badge = text;
    update();
}

void FaceCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face((width() - m_side) / 2.0, 0, m_side, m_side);
    QPainterPath circle;
    circle.addEllipse(face);
    painter.fillPath(circle, Palette::withOpacity(SystemColors::gray(), 0.2));
    if (m_image)
        ImageFill::paint(painter, *m_image, circle, face);
    if (!m_withBadge || m_badge.isEmpty())
        return;
    const QFont font = Fonts::system(9, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(m_badge) + 10, metrics.height() + 4);
    // Anchored by its right and bottom edges, so a longer text grows leftwards over the face.
    const QRectF badge(face.right() + 4 - size.width(), face.bottom() + 2 - size.height(), size.width(), size.height());
    painter.fillPath(Shapes::capsule(badge), Palette::accent());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, m_badge);
}
