#pragma once

#include "ui/scan/FolderSourceActions.h"
#include "ui/widgets/SheetDialog.h"

#include <QList>
#include <QUuid>

class FullLibraryScanViewModel;
class QLabel;
class GradientPill;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TrashButton;

// The sheet in which the user sees, adds and removes the folders scanned besides the photo
// library. It keeps nothing: the list is the engine's folder sources, and adding and
// removing go through the engine. A removal asks nothing. "Done" is the one Return path.
class ManageSourcesView : public SheetDialog {
    Q_OBJECT
public:
    ManageSourcesView(FullLibraryScanViewModel& engine, QWidget* parent);

    QPushButton* doneButton() const { return m_done; }
    GradientPill* addFolderButton() const { return m_add; }
    QLabel* emptyText() const { return m_empty; }
    // The folder list's delete controls and names, in list order, as drawn now.
    QList<TrashButton*> removeButtons() const;
    QStringList listedNames() const;

private:
    void refresh();

    FullLibraryScanViewModel& m_engine;
    QPushButton* m_done;
    QLabel* m_empty;
    QScrollArea* m_list;
    QVBoxLayout* m_rows;
    QList<QWidget*> m_rowWidgets;
    GradientPill* m_add;
    CoalescedRefresh m_refresh;
};
