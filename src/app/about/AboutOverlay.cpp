/*
 * Turns changes of the shared presented flag into a card that fades in and out. Clicks and the
 * card's close signal only write the flag; its change signal runs presentationChanged(), which
 * builds a card if there is none and starts the animation. The card is destroyed when a fade ends
 * with the flag false.
 */
#include "app/about/AboutOverlay.h"

#include "app/about/AboutPopoverState.h"
#include "app/about/AboutPopoverView.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedChromeEffect.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVariantAnimation>

AboutOverlay::AboutOverlay(AboutPopoverState& state, DesktopIntegration& desktop, Presenter& presenter, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_desktop(desktop)
    , m_presenter(presenter)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("aboutOverlay"));
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_effect)
            m_effect->setPresentation(value.toReal());
    });
    // A fade reversed midway does not land here, because stop() emits no finished().
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_state.isPresented()) {
            hide();
            if (m_card)
                m_card->deleteLater();
            // deleteLater() keeps the card alive until the event loop runs, so both pointers are
            // cleared now: reopening then builds a new card, and m_effect does not outlive the
            // card that owns it.
            m_card = nullptr;
            m_effect = nullptr;
        }
    });
    connect(&state, &AboutPopoverState::isPresentedChanged, this, &AboutOverlay::presentationChanged);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    hide();
    // A flag set before the connection above sends no signal here, so it is acted on directly.
    if (state.isPresented())
        presentationChanged();
}

void AboutOverlay::presentationChanged()
{
    const bool presented = m_state.isPresented();
    if (presented && !m_card) {
        m_card = new AboutPopoverView(m_desktop, m_presenter, AboutInfo::current(), QDate::currentDate(), this);
        connect(m_card, &AboutPopoverView::closeRequested, this, [this] { m_state.setIsPresented(false); });
        m_effect = new RoundedChromeEffect(14, Palette::card(), Palette::border(),
                                           {ShadowStyle{QColor(0, 0, 0, 46), 24, QPointF(0, 10)}}, m_card);
        m_card->setGraphicsEffect(m_effect);
        m_effect->setPresentation(0.0);
        m_card->show();
    }
    if (!m_card)
        return;
    placeCard();
    if (presented) {
        raise();
        show();
    }
    m_animation->stop();
    // Starting from the current value avoids a jump: a card closed at 0.4 of its fade-in runs from
    // 0.4 to 0.
    m_animation->setStartValue(m_effect->presentation());
    m_animation->setEndValue(presented ? 1.0 : 0.0);
    m_animation->start();
}

void AboutOverlay::placeCard()
{
    if (!m_card)
        return;
    m_card->adjustSize();
    // In an overlay 1000 wide, the 360 wide card lands at x = 1000 - 14 - 360 = 626.
    m_card->move(width() - rightMargin - m_card->width(), topMargin);
}

// Any click that reaches the overlay itself fell outside the card: it closes the card and
// goes no further.
void AboutOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_state.setIsPresented(false);
}

void AboutOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void AboutOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget's own handler would call mousePressEvent() and ask to close a second time.
    event->accept();
}

void AboutOverlay::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void AboutOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

bool AboutOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // No layout sizes the overlay, so it follows its parent here; the new geometry then reaches
    // resizeEvent(), which moves the card.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
