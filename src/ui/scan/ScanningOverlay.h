#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// The dimmed layer over a page while a scan runs: black at 25 % over everything it covers,
// and a centred white card, at most 360 pixels wide, with a large spinner and two lines.
// It takes every click meant for what lies below. Given a backdrop picture (the blurred page
// it covers) it draws that first and is opaque, so its own repaints never repaint the page.
class ScanningOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumCardWidth = 360;

    explicit ScanningOverlay(QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    void setBackdrop(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_card;
    QPixmap m_backdrop;
};
