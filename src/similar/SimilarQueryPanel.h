#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QSlider;
class QStackedWidget;
class SimilarFacesViewModel;
class TapArea;

// The card over the results while a photo is set: its thumbnail (click to pick another),
// the person it matched or the search's progress or failure, the similarity threshold,
// the export progress while an export runs, and "Start Over".
class SimilarQueryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int sliderScale = 10000; // slider steps per 1.0 of threshold

    explicit SimilarQueryPanel(SimilarFacesViewModel& model, QWidget* parent = nullptr);

    // Shows the model's state; `shown` and `all` are the counts of the match summary.
    void refresh(qsizetype shown, qsizetype all);

    TapArea* thumbnail() const { return m_thumbnail; }
    TapArea* startOver() const { return m_startOver; }
    QSlider* slider() const { return m_slider; }
    QWidget* thresholdBlock() const { return m_thresholdBlock; }
    QWidget* exportBlock() const { return m_exportBlock; }
    QString percentText() const;
    QString summaryText() const;
    // The matched person's name and "N of M photo(s) shown", as drawn while a match is shown.
    QLabel* personNameLabel() const { return m_personName; }
    QLabel* matchCountLabel() const { return m_matchCount; }

signals:
    void browseRequested();

private:
    void setThresholdOpacity(qreal opacity);

    SimilarFacesViewModel& m_model;
    TapArea* m_thumbnail;
    QStackedWidget* m_summary;
    QLabel* m_progressStatus;
    QLabel* m_personName;
    QLabel* m_matchCount;
    QLabel* m_status;
    QWidget* m_thresholdBlock;
    QLabel* m_thresholdTitle;
    QLabel* m_percent;
    QSlider* m_slider;
    QWidget* m_exportBlock;
    QProgressBar* m_exportBar;
    QLabel* m_exportText;
    TapArea* m_startOver;
    qreal m_thresholdOpacity = -1;
};
