#pragma once

#include "people/PersonCellState.h"
#include "services/images/ImageSourceService.h"
#include "ui/widgets/TapArea.h"

class CellImageLoader;
class FaceCircle;
class PersonMenuOrProgress;
class QLabel;

// One person in the People list: face, name, photo count and actions on one line. A click
// anywhere but the actions opens the person. Rows are recycled like cards.
class PersonListRow : public TapArea {
    Q_OBJECT
public:
    static constexpr int cellHeight = 68;
    explicit PersonListRow(QWidget* parent = nullptr);

    void bind(const PersonCellState& state);
    const PersonCellState& state() const { return m_state; }

    FaceCircle* face() const { return m_face; }
    PersonMenuOrProgress* trailing() const { return m_trailing; }
    QLabel* countLabel() const { return m_count; }

signals:
    void openRequested(const PersonRecord& person);
    void actionsRequested(const PersonRecord& person, const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PersonCellState m_state;
    ImageSourceService m_images;
    FaceCircle* m_face;
    CellImageLoader* m_faceLoader;
    QLabel* m_name;
    QLabel* m_count;
    PersonMenuOrProgress* m_trailing;
};
