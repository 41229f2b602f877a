#pragma once

#include <QPixmap>
#include <QWidget>

class StartScanControl;

// The dashboard's header card: the welcome texts, the start control and the privacy note on
// the header colour, with the header picture fading in on its trailing side. The picture is
// painted as background, so it never takes a click. The card is drawn once per size: the start
// control's breathing repaints a small part of it many times a second.
class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int pictureWidth = 400;

    explicit DashboardHeader(QWidget* parent = nullptr);

    StartScanControl* startControl() const { return m_start; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap fadedPicture(const QSize& size) const;
    QPixmap drawnCard() const;

    StartScanControl* m_start;
    QPixmap m_card; // the card with its picture, at the current size
};
