/*
 * Lays out a waiting card once, in the constructor, and paints in two stages: paintEvent draws the
 * backdrop, the dimming and the card's shadow, then the card and its children draw themselves on
 * top. A grid layout keeps the card centred as the overlay is resized. setBackdrop changes only
 * what lies beneath the dimming.
 */
#include "ui/scan/ScanningOverlay.h"

#include "ui/kit/Spinner.h"
#include "ui/scan/RoundedPanel.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shadow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr qreal cardRadius = 16;

const std::array<ShadowStyle, 1>& cardShadow()
{
    static const std::array<ShadowStyle, 1> shadow{ShadowStyle{QColor(0, 0, 0, 51), 20, QPointF(0, 0)}};
    return shadow;
}

QLabel* centredLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = makeTextLabel(text, font, color, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

ScanningOverlay::ScanningOverlay(QWidget* parent)
    : QWidget(parent)
    , m_card(new RoundedPanel(cardRadius, Palette::card(), std::nullopt, this))
{
    auto* centre = new QGridLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_card, 0, 0, Qt::AlignCenter);

    auto* stack = new QVBoxLayout(m_card);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(14);
    auto* headline = centredLine(QStringLiteral("Please wait while we scan your photos..."), Fonts::headline(),
                                 Palette::textSecondary(), m_card);
    auto* detail = centredLine(QStringLiteral("This may take a few minutes depending on your library size."),
                               Fonts::caption(), Palette::textMuted(), m_card);
    stack->addWidget(new Spinner(Spinner::Size::large, m_card), 0, Qt::AlignHCenter);
    stack->addWidget(headline);
    stack->addWidget(detail);

    // As wide as the longer line needs, never wider than the card may be.
    const int textWidth = std::max(QFontMetrics(headline->font()).horizontalAdvance(headline->text()),
                                   QFontMetrics(detail->font()).horizontalAdvance(detail->text()));
    // A longer line of 250 pixels gives 250 + 64 + 2 = 316. One of 300 gives 366, which is cut to
    // 360 and leaves 296 between the margins, so that line wraps.
    m_card->setFixedWidth(std::min(maximumCardWidth, textWidth + 2 * 32 + 2));
}

void ScanningOverlay::setBackdrop(const QPixmap& picture)
{
    m_backdrop = picture;
    // An opaque widget gets nothing painted beneath it, and paintEvent draws the picture unscaled
    // from the top left corner, so the picture must cover the whole overlay.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture.isNull());
    update();
}

void ScanningOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawPixmap(0, 0, m_backdrop);
    painter.fillRect(rect(), QColor(0, 0, 0, 64));
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow reaches beyond the card, where the card itself cannot paint, so its parent draws
    // it.
    Shadow::paint(painter, QRectF(m_card->geometry()), cardRadius, cardShadow());
}
