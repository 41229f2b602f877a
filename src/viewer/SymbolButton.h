#pragma once

#include "ui/theme/Shadow.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QSize>

#include <optional>

// A chrome-less button: one symbol centred on a filled shape (a circle or a rounded
// rectangle), optionally with a soft shadow and drawn faded. The viewer's tools, its
// previous/next buttons, the panel's close, pencil and copy-path controls are all this.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        qreal symbolSize = 14;
        QColor tint;
        QSize shapeSize{34, 34};
        std::optional<qreal> cornerRadius; // none: a circle
        QColor fill;
        std::optional<ShadowStyle> shadow;
        qreal opacity = 1.0;
    };

    explicit SymbolButton(Look look, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    void setSymbol(const QString& symbol);
    void setTint(const QColor& tint);
    void setFillColor(const QColor& fill);
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMarginsF shadowMargins() const;
    void render(QPainter& painter) const;

    Look m_look;
    // The button drawn once (it sits over the photo, so it repaints with every step); made
    // again when its look, size or pressed state changes.
    QPixmap m_rendered;
    bool m_renderedDown = false;
};
