#pragma once

#include <QWidget>

class QSequentialAnimationGroup;

// The start control's icon: a white circle behind a symbol that slowly swells and brightens
// and shrinks and fades again (1.6 s each way, ease in and out) for as long as it is shown.
// It repaints only itself; its animation pauses while it is hidden.
class BreathingCircle : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 38;
    static constexpr int halfPeriodMs = 1600;

    explicit BreathingCircle(const QString& symbol, QWidget* parent = nullptr);

    bool isBreathing() const { return m_breathing; }
    // 0 at rest (scale 0.98, opacity 0.15), 1 fully in (scale 1.06, opacity 0.35).
    qreal phase() const { return m_phase; }
    qreal scale() const;
    qreal fillOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setPhase(qreal phase);

    QString m_symbol;
    bool m_breathing = false;
    qreal m_phase = 0;
    QSequentialAnimationGroup* m_animation;
};
