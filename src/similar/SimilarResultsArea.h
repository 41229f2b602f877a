#pragma once

#include "services/images/ImageSourceService.h"
#include "similar/model/SimilarFacesViewModel.h"

#include <QWidget>

class FullLibraryScanViewModel;
class QLabel;
class QStackedWidget;
class Spinner;
class TapArea;
class TileGridView;

// The results card's content: "Matches" with the count and the selection controls, then
// either the grid of ranked tiles or a message. Keeps no state of its own beyond the list
// it was last given; ticks and hidden results live in the model.
class SimilarResultsArea : public QWidget {
    Q_OBJECT
public:
    SimilarResultsArea(SimilarFacesViewModel& model, FullLibraryScanViewModel& engine, QWidget* parent = nullptr);

    // Shows the model's state with `shown`, the results it shows now, best first.
    void refresh(const SimilarFacesViewModel::ResultList& shown);

    TileGridView* grid() const { return m_grid; }
    TapArea* selectToggle() const { return m_selectToggle; }
    QString messageText() const;
    QString countBadgeText() const;
    QString selectionText() const;
    QString selectToggleText() const;

signals:
    void openRequested(const QString& identifier);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleSelectAll();
    void removeResult(const QString& identifier);
    void fitTileHeight();

    SimilarFacesViewModel& m_model;
    FullLibraryScanViewModel& m_engine;
    ImageSourceService m_images;
    SimilarFacesViewModel::ResultList m_shown;
    QLabel* m_countBadge;
    QLabel* m_selection;
    TapArea* m_selectToggle;
    QLabel* m_selectToggleLabel;
    QStackedWidget* m_body;
    TileGridView* m_grid;
    Spinner* m_spinner;
    QLabel* m_message;
};
