/*
 * Draws the header card into a pixmap and lays the welcome texts, start control and privacy line
 * over it. resizeEvent() redraws the pixmap through drawnCard(), which asks fadedPicture() for the
 * faded image; paintEvent() copies it and adds the start control's shadow on top. When the picture
 * cannot be loaded, the card appears with its colour and border alone.
 */
#include "dashboard/DashboardHeader.h"

#include "dashboard/DashboardText.h"
#include "dashboard/StartScanControl.h"
#include "ui/kit/Artwork.h"
#include "ui/kit/GradientText.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shadow.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 16;
const QString pictureName = QStringLiteral("headerbg.png");

} // namespace

DashboardHeader::DashboardHeader(QWidget* parent)
    : QWidget(parent)
    , m_start(new StartScanControl(this))
{
    setMinimumHeight(110);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);

    column->addWidget(makeTextLabel(QStringLiteral("Welcome to"), Fonts::callout(), Palette::textMuted(), this));

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    const QFont titleFont = Fonts::system(24, QFont::Bold);
    titleRow->addWidget(makeTextLabel(QStringLiteral("Trelvane"), titleFont, Palette::textSecondary(), this));
    auto* badge = new GradientText(QStringLiteral("AI"), this);
    badge->setFont(titleFont);
    titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    titleRow->addStretch();
    column->addLayout(titleRow);

    auto* tagline = makeTextLabel(
        QStringLiteral("Find similar faces, organize your photos,\nand rediscover your memories."), Fonts::caption(),
        Palette::textMuted(), this);
    tagline->setContentsMargins(0, 0, 0, 2);
    column->addWidget(tagline);

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 2, 0, 0);
    actions->setSpacing(8);
    actions->addWidget(m_start, 0, Qt::AlignLeft);

    auto* privacy = new QHBoxLayout;
    privacy->setContentsMargins(12, 0, 0, 0);
    privacy->setSpacing(6);
    privacy->addWidget(new SymbolLabel(QStringLiteral("lock"), 10, Palette::textMuted(), this));
    privacy->addWidget(makeTextLabel(QStringLiteral("Safe. Private. On your computer."), Fonts::system(11),
                                  Palette::textMuted(), this));
    privacy->addStretch();
    actions->addLayout(privacy);
    column->addLayout(actions);
}

QPixmap DashboardHeader::fadedPicture(const QSize& size) const
{
    if (size.isEmpty())
        return {};
    // Fill the frame with the picture's aspect ratio kept, then cut it to the frame.
    const QSize natural = QImageReader(Artwork::resourcePath(pictureName)).size();
    if (natural.isEmpty())
        return {};
    // Expanding scales until both sides cover the frame. A picture of 800 by 400 in a frame of 400
    // by 110 becomes 400 by 200, and the offset below is then (0, -45), which cuts 45 from top and
    // bottom.
    const QSize covering = natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    const qreal ratio = devicePixelRatioF();
    const QPixmap picture = Artwork::pixmap(pictureName, covering, ratio);
    if (picture.isNull())
        return {};
    // Allocated in device pixels but drawn in logical ones: at ratio 2 a 400 by 110 frame gets 800
    // by 220 pixels, and the painter still works in 400 by 110.
    QPixmap faded(size * ratio);
    faded.setDevicePixelRatio(ratio);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    const QPointF offset((size.width() - covering.width()) / 2.0, (size.height() - covering.height()) / 2.0);
    painter.drawPixmap(offset, picture);
    // Fades in from its leading edge and is fully shown from 35 % of its width.
    QLinearGradient mask(0, 0, size.width(), 0);
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(0.35, Qt::black);
    mask.setColorAt(1, Qt::black);
    // DestinationIn keeps the picture's colours and multiplies its alpha by the mask's, so the
    // mask's black matters only as full opacity. At width 400 the picture is half opaque at x = 70
    // and full from 140.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRect(QPoint(0, 0), size), mask);
    return faded;
}

void DashboardHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_card = drawnCard();
}

QPixmap DashboardHeader::drawnCard() const
{
    if (size().isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    QPixmap card(size() * ratio);
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Shapes::continuousRoundedRect(frame, cornerRadius);
    painter.fillPath(shape, Palette::surfaceAlt());
    const QPixmap picture = fadedPicture(QSize(std::min(pictureWidth, width()), height()));
    if (!picture.isNull()) {
        painter.save();
        // The clip holds the picture inside the rounded corners. It is lifted before the border is
        // drawn, since it would cut off the outer half of that stroke.
        painter.setClipPath(shape);
        // The logical width is needed here: at ratio 2 the pixmap is 800 pixels wide for 400
        // units, and a card 1000 wide must place it at x = 600.
        painter.drawPixmap(QPointF(width() - picture.deviceIndependentSize().width(), 0), picture);
        painter.restore();
    }
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
    return card;
}

void DashboardHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The ratio can change without a resize, for example on a move to another screen.
    if (m_card.isNull() || m_card.devicePixelRatio() != devicePixelRatioF())
        m_card = drawnCard();
    painter.drawPixmap(0, 0, m_card);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted by the header because a child cannot draw outside its own rectangle; half the height
    // as radius gives the shadow round ends.
    const QRectF control(m_start->geometry());
    const auto shadows = StartScanControl::shadows();
    Shadow::paint(painter, control, control.height() / 2, shadows);
}
