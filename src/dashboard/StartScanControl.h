#pragma once

#include "ui/theme/Shadow.h"
#include "ui/widgets/TapArea.h"

#include <array>

class BreathingCircle;
class FitLabel;
class SymbolLabel;

// The dashboard's prominent start control: a gradient capsule with the breathing icon
// circle, the title and an arrow on a white circle. Its soft blue shadow falls outside it,
// so its container paints it. While a scan runs it reads "Scanning..." and is dimmed; what a
// tap then does is its owner's business.
class StartScanControl : public TapArea {
    Q_OBJECT
public:
    explicit StartScanControl(QWidget* parent = nullptr);

    void showScanning(bool scanning, const QString& title);
    QString title() const;
    // 0.6 while a scan runs, else 1.
    qreal drawnOpacity() const;
    BreathingCircle* breathingCircle() const { return m_circle; }
    static std::array<ShadowStyle, 1> shadows();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    BreathingCircle* m_circle;
    FitLabel* m_title;
    SymbolLabel* m_arrow;
    bool m_scanning = false;
};
