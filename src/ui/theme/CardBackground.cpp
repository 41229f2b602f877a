/*
 * Offers one card look in two ways, as a widget effect and as two static painters, both fed from
 * the same shadow list, radius and palette colours. Code that uses the painters calls
 * paintBackground, then draws its content, then calls paintBorder.
 */
#include "ui/theme/CardBackground.h"

#include "ui/theme/Color.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"

namespace {

const QList<ShadowStyle>& cardShadows()
{
    static const QList<ShadowStyle> shadows = {
        {Palette::withOpacity(Color::fromHex(u"0F172A"), 0.05), 15, QPointF(0, 6)},
        {Palette::withOpacity(Color::fromHex(u"0F172A"), 0.04), 1.5, QPointF(0, 1)},
    };
    return shadows;
}

} // namespace

CardBackground::CardBackground(QObject* parent)
    : RoundedChromeEffect(cornerRadius, Palette::card(), Palette::border(), cardShadows(), parent)
{
}

void CardBackground::paintBackground(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadows are handed over as a pointer and a count into the static list, which outlives
    // the call.
    Shadow::paint(painter, rect, cornerRadius, {cardShadows().constData(), size_t(cardShadows().size())});
    painter.fillPath(Shapes::continuousRoundedRect(rect, cornerRadius), Palette::card());
    painter.restore();
}

void CardBackground::paintBorder(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-wide pen straddles its path, so the path moves in by half: for a width of 100 it runs
    // from 0.5 to 99.5 and the stroke fills 0 to 100. The radius shrinks equally to keep the
    // corners concentric.
    painter.drawPath(Shapes::continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    painter.restore();
}
