#pragma once

#include <QPoint>

#include <functional>

class FullLibraryScanViewModel;
class QMenu;
class QWidget;

// The actions of one person, as a card or row offers them.
struct PersonActions {
    std::function<void()> rename;
    std::function<void()> exportPhotos;
    std::function<void()> merge;
    std::function<void()> deleteGroup;
};

// Which actions are open now: no export while one runs, no group deletion while an export
// or another group deletion runs.
struct PersonMenuState {
    bool exportEnabled = true;
    bool deleteEnabled = true;
    static PersonMenuState of(const FullLibraryScanViewModel& engine);
};

// The menu "Rename...", "Export Photos...", "Merge into...", "Delete Group...", made for the
// person it was opened on; it deletes itself when closed.
QMenu* makePersonActionsMenu(const PersonMenuState& state, PersonActions actions, QWidget* parent);
