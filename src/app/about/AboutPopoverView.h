#pragma once

#include "app/about/AboutInfo.h"

#include <QDate>
#include <QWidget>

class DesktopIntegration;
class Presenter;

// The About card's content: icon, name, version and build, tagline, feature rows, privacy
// statement, links and a footer with the year. 360 points wide; its frame, shadow and
// placement belong to the root view's overlay. Built anew each time it is shown, so the
// values and the year are read again. A link nothing opened is told through the presenter.
class AboutPopoverView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 360;

    AboutPopoverView(DesktopIntegration& desktop, Presenter& presenter, AboutInfo info = AboutInfo::current(),
                     QDate today = QDate::currentDate(), QWidget* parent = nullptr);

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicks on the card stay on the card: a press its texts, rows or padding do not take
    // would travel on to the overlay's catcher behind it and close the card.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    DesktopIntegration& m_desktop;
    Presenter& m_presenter;
};
