#pragma once

#include <QSlider>

// A slider that sits on a page that scrolls: the mouse wheel moves it only once the user has
// picked it (clicked or tabbed to it). Over an unpicked slider the wheel scrolls the page, so
// scrolling past a setting never changes it.
class PageSlider : public QSlider {
    Q_OBJECT
public:
    explicit PageSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
