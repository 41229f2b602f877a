#pragma once

#include "app/about/AboutPopoverView.h"

#include <QPointer>
#include <QWidget>

class AboutPopoverState;
class DesktopIntegration;
class Presenter;
class QVariantAnimation;
class RoundedChromeEffect;

// The About card over the root view while AboutPopoverState is presented: an invisible
// catcher over the whole view, so the first click outside the card only closes it, and the
// card in its rounded frame 40 points down and 14 in from the top-right corner. The card is
// built anew each time it appears and fades and scales in and out in 0.15 seconds.
class AboutOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int topMargin = 40;
    static constexpr int rightMargin = 14;

    AboutOverlay(AboutPopoverState& state, DesktopIntegration& desktop, Presenter& presenter, QWidget* parent);

    AboutPopoverView* card() const { return m_card; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentationChanged();
    void placeCard();

    AboutPopoverState& m_state;
    DesktopIntegration& m_desktop;
    Presenter& m_presenter;
    QPointer<AboutPopoverView> m_card;
    RoundedChromeEffect* m_effect = nullptr;
    QVariantAnimation* m_animation;
};
