#pragma once

#include "ui/widgets/FitLabel.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

// A button of the information panel's button area: its symbol and title in the tint colour
// on a card-coloured rounded rectangle outlined in the tint, as wide as its share of the row.
// The title shrinks to 80 % before it is cut.
class PanelActionButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelActionButton(const QString& title, const QString& symbol, const QColor& tint, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The title as drawn within `available` pixels. Measuring it is most of what a paint or a
    // size hint costs, and the panel's layout asks again on every photo: it is measured anew
    // only when the title, the font or the room change.
    struct Title {
        QString text;
        QFont font;
        qreal available = -1;
        FitLabel::Fit fit;
        qreal width = 0;
    };
    const Title& title(qreal available) const;

    QString m_symbol;
    QColor m_tint;
    mutable Title m_title;
    struct Hint {
        QString text;
        QFont font;
        QSize size;
    };
    mutable std::optional<Hint> m_hint;
};
