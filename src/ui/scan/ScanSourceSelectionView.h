#pragma once

#include "ui/scan/FolderSourceActions.h"
#include "ui/widgets/SheetDialog.h"

#include <QList>

#include <functional>

class AddFolderButton;
class GradientPill;
class FullLibraryScanViewModel;
class PillButton;
class QLabel;
class QVBoxLayout;
class SelectableSourceRow;
class Settings;

// The sheet between "Start New Scan" and the scan: the user ticks the photo library and the
// folder sources, adds or deletes folders, then starts or cancels. Every tick is written into
// the engine's source state at once (the library flag also into the settings), so nothing is
// passed back and Cancel undoes nothing. "Start Scan", also reached by Return, closes the
// sheet and then calls the start action; Escape and "Cancel" only close it.
class ScanSourceSelectionView : public SheetDialog {
    Q_OBJECT
public:
    ScanSourceSelectionView(FullLibraryScanViewModel& engine, Settings& settings, std::function<void()> onStart,
                            QWidget* parent);

    // The photo library's row first, then one per folder source, as drawn now.
    QList<SelectableSourceRow*> rows() const { return m_rows; }
    GradientPill* startButton() const { return m_start; }
    AddFolderButton* addFolderButton() const { return m_add; }
    PillButton* cancelButton() const { return m_cancel; }
    QLabel* hint() const { return m_hint; }

protected:
    // Return starts the scan (when a source is ticked): the sheet's one Return path.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool nothingSelected() const;
    void togglePhotosLibrary();
    void toggleFolderSource(const QUuid& id, bool drawnEnabled);
    void startScan();
    void refresh();

    FullLibraryScanViewModel& m_engine;
    Settings& m_settings;
    std::function<void()> m_onStart;
    PillButton* m_cancel;
    QVBoxLayout* m_rowLayout;
    QList<SelectableSourceRow*> m_rows;
    AddFolderButton* m_add;
    QLabel* m_hint;
    GradientPill* m_start;
    CoalescedRefresh m_refresh;
};
