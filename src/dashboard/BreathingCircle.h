#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <vector>

// The start control's icon: a white circle behind a symbol that slowly swells and brightens
// and shrinks and fades again (1.6 s each way, ease in and out) for as long as it is shown.
//
// The swing from rest to full is drawn in `steps` even steps, each moving the fill by about
// three levels of 255 and the edge by a tenth of a pixel: finer than the eye tells from a
// continuous swell. The circle is repainted only when its step changes, at the moment the
// ease-in-out curve reaches the next one, from frames drawn once; an idle screen costs a
// handful of small blits a second instead of a full repaint every display frame. It repaints
// only itself and stops while hidden.
class BreathingCircle : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 38;
    static constexpr int halfPeriodMs = 1600;
    static constexpr int steps = 16;

    explicit BreathingCircle(const QString& symbol, QWidget* parent = nullptr);

    bool isBreathing() const { return m_breathing; }
    // The drawn phase: 0 at rest (scale 0.98, opacity 0.15), 1 fully in (scale 1.06, opacity 0.35).
    qreal phase() const { return qreal(m_step) / steps; }
    qreal scale() const;
    qreal fillOpacity() const;

    QSize sizeHint() const override;

    // The exact phase of the swing `ms` into its first cycle; every cycle repeats it.
    static qreal phaseAt(qint64 ms);
    // The step drawn at `ms`.
    static int stepAt(qint64 ms);
    // The first whole millisecond after `ms` at which the drawn step differs from stepAt(ms).
    static qint64 nextStepChangeAfter(qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qint64 elapsed() const;
    void advance();
    const QPixmap& frame(int step);

    QString m_symbol;
    bool m_breathing = false;
    int m_step = 0;
    // Time breathed while shown before, and the clock of the current showing.
    qint64 m_breathedMs = 0;
    QElapsedTimer m_shownFor;
    QTimer m_nextStep;
    // Drawn once per step, for one size and device pixel ratio.
    std::vector<QPixmap> m_frames;
    QSize m_framesSize;
    qreal m_framesRatio = 0;
};
