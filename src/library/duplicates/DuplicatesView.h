#pragma once

#include "library/duplicates/DuplicateListRows.h"
#include "library/duplicates/DuplicateMarking.h"
#include "library/duplicates/DuplicateRemoval.h"
#include "ui/ScreenEnvironment.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class DuplicateGroupRow;
class FilledActionButton;
class ImageSourceService;
class PhotoPreviewPanel;
class QLabel;
class QProgressBar;
class QPushButton;
class RowListView;
class SwitchToggle;

// The Duplicates screen's main column: the groups of duplicate photos for the chosen match
// criterion, marks made automatically or by hand, the preview of one photo and the removal
// of the marked ones. Everything it derives (groups, marks, bytes, siblings) is computed
// once per refresh; engine signals are coalesced into one refresh per event-loop turn.
// The screen never groups photos itself: groups the engine has not cached are asked of it,
// made on a worker, and shown when they land. Until then the screen keeps showing the
// groups it holds for the criterion, or says that it is looking when it holds none.
class DuplicatesView : public QWidget {
    Q_OBJECT
public:
    using Criteria = DuplicateMarking::Criteria;

    explicit DuplicatesView(const ScreenEnvironment& environment, QWidget* parent = nullptr);
    ~DuplicatesView() override;

    Criteria criteria() const;
    bool keepBestAutomatically() const;
    const QList<DuplicateMarking::Group>& groups() const { return m_groups; }
    const QSet<QString>& markedIdentifiers() const { return m_marked; }
    qint64 markedByteCount() const { return m_markedBytes; }
    std::optional<QString> previewIdentifier() const { return m_preview; }
    bool isRemoving() const;
    // Some groups the screen needs are still being made.
    bool isWaitingForGroups() const { return m_waiting; }

    // What the rows, the switch and the menu do.
    void chooseCriteria(Criteria criteria);
    void setKeepBestAutomatically(bool on);
    void setMark(const QString& identifier, bool marked, const QString& groupId);
    void preview(const QString& identifier);
    void toggleExpanded(const QString& groupId);
    void selectAll(const QString& groupId);
    void removeMarkedTapped();

    // For tests and the screenshot tour.
    RowListView* list() const { return m_list; }
    QPushButton* matchByButton() const { return m_matchBy; }
    QLabel* emptyLabel() const { return m_empty; }
    QWidget* groupingBlock() const { return m_grouping; }
    PhotoPreviewPanel* previewPanel() const { return m_previewPanel; }
    SwitchToggle* autoMarkSwitch() const { return m_autoMark; }
    FilledActionButton* removeButton() const { return m_remove; }
    QWidget* progressBlock() const { return m_progressBlock; }
    QLabel* progressLabel() const { return m_progressLabel; }

signals:
    // After each refresh, once the derived state is current.
    void refreshed();
    // "View & Edit" on the previewed photo, with the photos the detail sheet may step through.
    void detailRequested(const QString& identifier, const QStringList& siblings);

private:
    QWidget* makeHeader();
    QWidget* makeSidePanel();
    void scheduleRefresh();
    // Takes the engine's cached groups and derives everything from them; asks the engine for
    // those it has not cached and waits for them.
    void refresh();
    // The current criterion and, with Auto Mark off, every criterion holding hand marks.
    QSet<Criteria> neededCriteria(Criteria current) const;
    // Forgets the held groups, as when they name photos that are gone.
    void dropGroups();
    void showPane(QWidget* pane);
    // Derives the marks and the side panel from the groups already held.
    void refreshMarks();
    void layOutRows();
    void bindRow(DuplicateGroupRow* row, int index);
    void showMatchByMenu();
    void handleRename(const QString& oldIdentifier, const QString& newIdentifier);
    void startRemoval();
    void showProgress();
    void removalFinished(const DuplicateRemoval::Outcome& outcome);
    int groupIndex(const QString& groupId) const;
    DuplicateMarking::GroupSource groupSource();

    ScreenEnvironment m_environment;
    FullLibraryScanViewModel& m_engine;
    std::unique_ptr<ImageSourceService> m_images;
    DuplicateMarking m_marking;
    QList<DuplicateMarking::Group> m_groups;
    std::optional<Criteria> m_groupsCriteria; // whose groups m_groups holds, when any
    QHash<Criteria, QList<DuplicateMarking::Group>> m_otherGroups; // the hand marks' other criteria
    bool m_waiting = false;
    QHash<QString, int> m_groupIndex;
    QSet<QString> m_expanded;
    DuplicateListRows m_rows;
    QSet<QString> m_marked;
    qint64 m_markedBytes = 0;
    std::optional<QString> m_preview;
    bool m_refreshPending = false;
    bool m_refreshDeferred = false;
    bool m_confirming = false;

    DuplicateRemoval* m_removal;
    QPushButton* m_matchBy;
    RowListView* m_list;
    QLabel* m_empty;
    QWidget* m_grouping;
    SwitchToggle* m_autoMark;
    PhotoPreviewPanel* m_previewPanel;
    QWidget* m_progressBlock;
    QProgressBar* m_progressBar;
    QLabel* m_progressLabel;
    FilledActionButton* m_remove;
};

// The Duplicates screen: the view on the scan page with its bottom bar and scan overlay;
// "View & Edit" opens the photo detail sheet.
QWidget* makeDuplicatesScreen(const ScreenEnvironment& environment, QWidget* parent);
