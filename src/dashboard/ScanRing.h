#pragma once

#include <QWidget>

// The recent-scan card's progress ring: a grey track, the arc in the accent gradient from
// the top running clockwise, and the percent with "Completed" in its middle.
class ScanRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 60;

    explicit ScanRing(QWidget* parent = nullptr);

    void setProgress(double arcEnd, const QString& percentText);
    double arcEnd() const { return m_arcEnd; }
    QString percentText() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_arcEnd = 0.01;
    QString m_percent;
};
