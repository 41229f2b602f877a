/*
 * Paints a small rank mark that setRank() can change or remove at run time. Without a rank
 * paintEvent() draws nothing.
 */
#include "people/RankBadge.h"

#include "ui/kit/SystemColors.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"

#include <QPainter>

RankBadge::RankBadge(QWidget* parent)
    : QWidget(parent)
{
    // Clicks on the badge go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(22, 22);
}

void RankBadge::setRank(std::optional<int> rank)
{
    if (m_rank == rank)
        return;
    m_rank = rank;
    update();
}

void RankBadge::paintEvent(QPaintEvent*)
{
    if (!m_rank)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (*m_rank == 1) {
        // The crown scales with the callout font and is centred: at 12 pixels the side is 16,
        // leaving 3 on each side of the 22.
        const qreal side = Fonts::callout().pixelSize() + 4;
        painter.drawPixmap(QPointF((width() - side) / 2, (height() - side) / 2),
                           Icons::pixmap(QStringLiteral("crown.fill"), side, SystemColors::yellow(), devicePixelRatioF()));
        return;
    }
    // These colours stay for each rank that neither branch below replaces.
    QColor fill = Palette::accentSoft();
    QColor text = Palette::accent();
    if (*m_rank == 2) {
        fill = Palette::withOpacity(SystemColors::gray(), 0.5);
        text = Qt::white;
    } else if (*m_rank == 3) {
        fill = Palette::withOpacity(SystemColors::orange(), 0.6);
        text = Qt::white;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect());
    // The circle was drawn without a pen; text needs one again or it would not appear.
    painter.setPen(text);
    painter.setFont(Fonts::bold(Fonts::caption()));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(*m_rank));
}
