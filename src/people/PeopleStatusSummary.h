#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// The scan summary of the People status bar: "Scan Complete", the visible photo and face
// counts and, once a scan has finished in this run, how long it took and which sources it
// skipped because they were not connected.
class PeopleStatusSummary : public QWidget {
    Q_OBJECT
public:
    explicit PeopleStatusSummary(QWidget* parent = nullptr);

    void show(qint64 photos, qint64 faces, std::optional<double> lastScanSeconds, const QString& skippedNote = {});
    QString photosText() const;
    QString facesText() const;
    // Empty while no duration is shown.
    QString durationText() const;
    // Empty while no source was skipped.
    QString skippedText() const;

private:
    QLabel* m_photos;
    QLabel* m_faces;
    QWidget* m_durationItem;
    QLabel* m_duration;
    QWidget* m_skippedItem;
    QLabel* m_skipped;
};
