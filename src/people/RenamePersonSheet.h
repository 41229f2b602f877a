#pragma once

#include "ui/widgets/SheetDialog.h"

#include <optional>

class QLineEdit;
class QPushButton;

// The small sheet in which the user types a new name for a person, of at most
// longestPersonName characters. It opens with the current name (its start, when the
// stored one is longer) in its focused field; Return or "Save" hand over the name trimmed of
// white space at both ends, never empty; Escape or "Cancel" end it without a name.
class RenamePersonSheet : public SheetDialog {
    Q_OBJECT
public:
    RenamePersonSheet(const QString& currentName, QWidget* parent);

    QLineEdit* nameField() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Hands the trimmed name to saved() and closes; does nothing while it is empty.
    void submit();

    // The name, trimmed; nothing when only white space is left.
    static std::optional<QString> cleanedName(const QString& text);

signals:
    void saved(const QString& name);
    // rejected() is the cancel path: "Cancel", Escape or closing the window.

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_field;
    QPushButton* m_save;
    QPushButton* m_cancel;
};
