/*
 * Reads from the engine which actions are open and builds a menu whose entries are enabled once,
 * while it is built, so an open menu does not follow later changes.
 */
#include "people/PersonActionsMenu.h"

#include "engine/FullLibraryScanViewModel.h"

#include <QMenu>

PersonMenuState PersonMenuState::of(const FullLibraryScanViewModel& engine)
{
    // A running export closes both entries, giving {false, false}, while a group deletion alone
    // gives {true, false}.
    const bool exporting = engine.exportingPersonID().has_value();
    return {!exporting, !exporting && !engine.isDeletingGroup()};
}

QMenu* makePersonActionsMenu(const PersonMenuState& state, PersonActions actions, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Rename..."), menu, actions.rename);
    menu->addAction(QStringLiteral("Export Photos..."), menu, actions.exportPhotos)->setEnabled(state.exportEnabled);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Merge into..."), menu, actions.merge);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete Group..."), menu, actions.deleteGroup)->setEnabled(state.deleteEnabled);
    return menu;
}
