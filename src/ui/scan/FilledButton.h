#pragma once

#include <QColor>
#include <QMargins>
#include <QPushButton>

#include <optional>

// A borderless button drawn as a filled rounded rectangle with an optional symbol before its
// title: the start-scan and add-folder looks. It is never an automatic default button, so
// Return in a sheet reaches only the one button the sheet makes its default.
class FilledButton : public QPushButton {
    Q_OBJECT
public:
    enum class Fill { accentGradient, solid };

    FilledButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    void setPadding(const QMargins& padding);
    void setCornerRadius(qreal radius);
    // The accent gradient, or one solid colour.
    void setFill(Fill fill, const QColor& solid = {});
    void setContentColor(const QColor& color);
    void setOutline(const QColor& color);
    // Drawn instead of the fill while disabled; without one a disabled button is drawn at
    // 60 % opacity.
    void setDisabledFill(const QColor& color);
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal symbolSize() const;

    QString m_symbol;
    QMargins m_padding{14, 9, 14, 9};
    qreal m_radius = 10;
    Fill m_fill = Fill::accentGradient;
    QColor m_solid;
    QColor m_content{Qt::white};
    std::optional<QColor> m_outline;
    std::optional<QColor> m_disabledFill;
};
