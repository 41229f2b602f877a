#pragma once

#include <QLabel>

// A tinted icon by symbol name, in a square of `size` pixels (or a wider frame, centred).
class SymbolLabel : public QLabel {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, qreal size, const QColor& tint, QWidget* parent = nullptr);
    // A filled symbol with its cut-out glyph in `tint` and its body in `secondary`.
    SymbolLabel(const QString& symbol, qreal size, const QColor& tint, const QColor& secondary,
                QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setTint(const QColor& tint);

private:
    void render();
    QString m_symbol;
    qreal m_size;
    QColor m_tint;
    QColor m_secondary; // invalid: one colour
};
