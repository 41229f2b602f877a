#include "ui/theme/CardBackground.h"

#include "ui/theme/Color.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shadow.h"
#include "ui/theme/Shapes.h"

namespace {

QColor shadowColor(qreal opacity)
{
    return Palette::withOpacity(Color::fromHex(u"0F172A"), opacity);
}

std::span<const ShadowSpec> cardShadows()
{
    static const ShadowSpec shadows[] = {
        {shadowColor(0.05), 15, QPointF(0, 6)},
        {shadowColor(0.04), 1.5, QPointF(0, 1)},
    };
    return shadows;
}

} // namespace

CardBackground::CardBackground(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void CardBackground::paintBackground(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Shadow::paint(painter, rect, cornerRadius, cardShadows());
    painter.fillPath(Shapes::continuousRoundedRect(rect, cornerRadius), Palette::card());
    painter.restore();
}

void CardBackground::paintBorder(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a point in, so the centred stroke stays inside the card's own pixels.
    painter.drawPath(Shapes::continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    painter.restore();
}

QRectF CardBackground::boundingRectFor(const QRectF& rect) const
{
    return rect.marginsAdded(Shadow::extent(cardShadows()));
}

void CardBackground::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (content.isNull())
        return;
    const QRectF rect(offset, content.deviceIndependentSize());
    paintBackground(*painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(Shapes::continuousRoundedRect(rect, cornerRadius));
    painter->drawPixmap(offset, content);
    painter->restore();
    paintBorder(*painter, rect);
}
