#pragma once

#include <QAbstractButton>
#include <QColor>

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
    QString m_symbol;
    QColor m_tint;
};
