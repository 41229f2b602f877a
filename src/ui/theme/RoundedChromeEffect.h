#pragma once

#include "ui/theme/Shadow.h"

#include <QGraphicsEffect>
#include <QList>

// Draws a widget as a rounded panel: shadows outside it, a fill behind its content, the
// content clipped to the rounded shape and a 1-point border over it. `presentation` (0 to 1)
// fades and scales the whole from 0.96 about a corner, for showing and hiding transitions.
class RoundedChromeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    RoundedChromeEffect(qreal cornerRadius, QColor fill, QColor border, QList<ShadowStyle> shadows,
                        QObject* parent = nullptr);

    void setPresentation(qreal progress, Qt::Corner anchor = Qt::TopRightCorner);
    qreal presentation() const { return m_presentation; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_border;
    QList<ShadowStyle> m_shadows;
    qreal m_presentation = 1.0;
    Qt::Corner m_anchor = Qt::TopRightCorner;
};
