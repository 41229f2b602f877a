#pragma once

#include "services/records/PersonRecord.h"
#include "ui/widgets/SheetDialog.h"

#include <QCoroTask>

class FullLibraryScanViewModel;
class Presenter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TileGridView;

// The sheet in which the user picks the person another one (the source) should be merged
// into: every other person with face and photo count, filtered by a search text. A tap asks
// for confirmation; confirmed, mergeChosen() names the target and the sheet closes. It merges
// nothing itself.
class PersonMergePickerView : public SheetDialog {
    Q_OBJECT
public:
    PersonMergePickerView(PersonRecord source, FullLibraryScanViewModel& engine, Presenter& presenter,
                          QWidget* parent);

    const QList<PersonRecord>& candidates() const { return m_candidates; }
    // The candidates the search shows, in order.
    QList<PersonRecord> visibleCandidates() const;
    // Asks to merge into `target` and, confirmed, reports it.
    QCoro::Task<> choose(PersonRecord target);

    QLineEdit* searchField() const { return m_search; }
    TileGridView* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    bool isShowingList() const;
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void mergeChosen(const PersonRecord& target);

private:
    void refilter();

    PersonRecord m_source;
    FullLibraryScanViewModel& m_engine;
    Presenter& m_presenter;
    QList<PersonRecord> m_candidates;
    QList<qsizetype> m_visible;
    QLineEdit* m_search;
    QStackedWidget* m_area;
    TileGridView* m_list;
    QLabel* m_emptyLabel;
    QPushButton* m_cancel;
    bool m_confirming = false;
};
