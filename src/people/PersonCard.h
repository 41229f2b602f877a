#pragma once

#include "people/PersonCellState.h"
#include "services/images/ImageSourceService.h"
#include "ui/widgets/TapArea.h"

class CellImageLoader;
class FaceCircle;
class MiniThumbnail;
class PersonMenuOrProgress;
class QLabel;
class RankBadge;

// One person in the People grid: rank badge and actions, the face with its photo count,
// the name, a strip of the first photos and "View Photos". A click anywhere but the actions
// opens the person. Cards are recycled: binding another person shows no face until that
// person's face has loaded.
class PersonCard : public TapArea {
    Q_OBJECT
public:
    static constexpr int cellHeight = 214;
    explicit PersonCard(QWidget* parent = nullptr);

    void bind(const PersonCellState& state);
    const PersonCellState& state() const { return m_state; }

    // For tests and screenshots.
    FaceCircle* face() const { return m_face; }
    RankBadge* rankBadge() const { return m_rank; }
    PersonMenuOrProgress* trailing() const { return m_trailing; }
    QList<MiniThumbnail*> stripThumbnails() const;
    QLabel* remainderLabel() const { return m_remainder; }
    TapArea* viewPhotosButton() const { return m_viewPhotos; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* countLabel() const { return m_count; }

signals:
    void openRequested(const PersonRecord& person);
    void actionsRequested(const PersonRecord& person, const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PersonCellState m_state;
    ImageSourceService m_images;
    RankBadge* m_rank;
    PersonMenuOrProgress* m_trailing;
    FaceCircle* m_face;
    CellImageLoader* m_faceLoader;
    QLabel* m_name;
    QLabel* m_count;
    QList<MiniThumbnail*> m_strip;
    QLabel* m_remainder;
    TapArea* m_viewPhotos;
};
