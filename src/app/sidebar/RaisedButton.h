#pragma once

#include "ui/widgets/TapArea.h"

// A button drawn as a physical key: a light face with a gradient border on a darker base
// that shows `depth` points below it. Pressing sinks the face by depth − 1 points; hovering
// lightens the bottom of the face. Content goes in its layout, which must leave `depth`
// points free at the bottom (contentsMargins() does).
class RaisedButton : public TapArea {
    Q_OBJECT
public:
    explicit RaisedButton(qreal cornerRadius = 12, int depth = 4, QWidget* parent = nullptr);

    int depth() const { return m_depth; }
    // How far the face is drawn below its rest position now.
    qreal faceOffset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void placeContent();
    qreal m_radius;
    int m_depth;
    int m_contentShift = 0;
};
