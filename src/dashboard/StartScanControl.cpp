/*
 * Paints a capsule-shaped button whose icon, title and arrow are child widgets lying over the
 * painted background. showScanning is the one method that changes its look after construction: it
 * swaps the title and dims the whole control through an opacity effect. Clicks are limited to the
 * capsule's outline. The control keeps reporting clicks while dimmed, since it is never disabled
 * here.
 */
#include "dashboard/StartScanControl.h"

#include "dashboard/BreathingCircle.h"
#include "dashboard/DashboardText.h"
#include "ui/kit/SystemColors.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shadow.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SymbolLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>


namespace {

constexpr int arrowSide = 32;

} // namespace

StartScanControl::StartScanControl(QWidget* parent)
    : TapArea(parent)
    , m_circle(new BreathingCircle(QStringLiteral("viewfinder"), this))
    , m_title(dashboardText(QStringLiteral("Start New Scan"), Fonts::system(14, QFont::DemiBold), Qt::white, this))
    , m_arrow(new SymbolLabel(QStringLiteral("arrow.right"), 13, SystemColors::blue(), this))
{
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The square size matters beyond the layout: paintEvent draws the white circle from this
    // label's geometry, and unequal sides would make it an oval.
    m_arrow->setFixedSize(arrowSide, arrowSide);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 5, 8, 5);
    row->setSpacing(10);
    row->addWidget(m_circle, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_title->text());
}

void StartScanControl::showScanning(bool scanning, const QString& title)
{
    m_title->setText(title);
    // Kept equal to the visible title, so a screen reader announces the change too.
    setAccessibleName(title);
    // The title is set on every call, but the effect is touched only when the state flips.
    // m_scanning starts as false, which matches a new control without an effect.
    if (scanning != m_scanning) {
        m_scanning = scanning;
        if (scanning) {
            auto* dim = new QGraphicsOpacityEffect(this);
            dim->setOpacity(0.6);
            setGraphicsEffect(dim);
        } else {
            setGraphicsEffect(nullptr);
        }
    }
    // The size policy is fixed, so the width follows the size hint. A title of another length
    // needs the surrounding layout to ask for it again.
    updateGeometry();
}

QString StartScanControl::title() const
{
    return m_title->text();
}

qreal StartScanControl::drawnOpacity() const
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

std::array<ShadowStyle, 1> StartScanControl::shadows()
{
    return {ShadowStyle{Palette::withOpacity(SystemColors::blue(), 0.3), 8, QPointF(0, 4)}};
}

bool StartScanControl::hitButton(const QPoint& pos) const
{
    // The corners of the widget's rectangle lie outside the capsule, and a press there does not
    // count.
    return Shapes::capsule(QRectF(rect())).contains(QPointF(pos));
}

void StartScanControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(rect());
    painter.fillPath(Shapes::capsule(capsule), Palette::accentGradient(capsule));
    // Black at an alpha of 30 out of 255, about 12 percent, darkens the gradient while pressed.
    if (isDown())
        painter.fillPath(Shapes::capsule(capsule), QColor(0, 0, 0, 30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Children are painted after their parent, so the arrow appears on top of this circle.
    painter.drawEllipse(QRectF(m_arrow->geometry()));
}
