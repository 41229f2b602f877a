#pragma once

#include "ui/ScreenEnvironment.h"
#include "viewer/CopyConfirmation.h"
#include "viewer/PhotoInfoTexts.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedTextBlock;
class InfoCard;
class PanelActionButton;
class QLabel;
class QVBoxLayout;
class RenameEditor;
class SymbolButton;
class TextBadge;

// The column beside the photo: what the photo is and where it lives, and the actions on it
// (rename a local file, copy its name or path, reveal it, and delete when the owner allows).
// Facts come from the engine for the current identifier; a new identifier (another photo, or
// the same one renamed) reloads them and closes the rename editor. The panel is kept and
// retargeted, never rebuilt, so a rename can retarget it while its own commit is running.
class PhotoInfoPanel : public QWidget {
    Q_OBJECT
public:
    PhotoInfoPanel(const ScreenEnvironment& environment, QString identifier, std::function<void()> onClose,
                   std::function<void()> onDelete, QWidget* parent = nullptr);

    const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier);

    bool isRenaming() const { return m_isRenaming; }
    std::optional<QString> renameError() const;
    bool isRenameFieldFocused() const;
    const std::optional<QString>& copiedLabel() const { return m_copied.label(); }

    void beginRename();
    void commitRename();
    void cancelRename();
    void copyName();

    // Used by tests and the screenshot tool to reach the controls.
    RenameEditor* renameEditor() const { return m_editor; }
    PanelActionButton* button(PhotoInfoTexts::Action action) const { return m_buttons.value(action); }

private:
    void buildHeader(QVBoxLayout* layout);
    void buildNameCard(QVBoxLayout* layout);
    void buildFactCards(QVBoxLayout* layout);
    void buildLocation(QVBoxLayout* layout);
    void loadFileInfo();
    void refreshFacts();
    void rebuildButtonsIfNeeded();
    void refreshCopyControls();
    void setRenaming(bool renaming);
    void copyToClipboard(const QString& text, const QString& label);
    void copyPath(const QString& label);

    ScreenEnvironment m_environment;
    QString m_identifier;
    std::function<void()> m_onClose;
    std::function<void()> m_onDelete;
    bool m_isRenaming = false;
    std::optional<Date> m_created;
    std::optional<Date> m_modified;
    std::optional<qint64> m_liveSize;
    CopyConfirmation m_copied;

    QWidget* m_nameView = nullptr;
    ElidedTextBlock* m_name = nullptr;
    SymbolButton* m_pencil = nullptr;
    TextBadge* m_typeBadge = nullptr;
    TextBadge* m_sizeBadge = nullptr;
    RenameEditor* m_editor = nullptr;
    InfoCard* m_dimensions = nullptr;
    InfoCard* m_type = nullptr;
    InfoCard* m_createdCard = nullptr;
    InfoCard* m_modifiedCard = nullptr;
    ElidedTextBlock* m_location = nullptr;
    SymbolButton* m_copyPathIcon = nullptr;
    QVBoxLayout* m_buttonArea = nullptr;
    QPointer<QWidget> m_buttonRows;
    std::optional<std::pair<bool, bool>> m_buttonLayout; // (renamable, library item) it was built for
    QHash<PhotoInfoTexts::Action, PanelActionButton*> m_buttons;
    QLabel* m_note = nullptr;
};
