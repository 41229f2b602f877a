#pragma once

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

// The name card's editor: the file-name field, the engine's message under it, and Cancel and
// Save. Return in the field is the one commit path: it is consumed there, so no dialog
// button and no second handler ever sees it. Escape in the field cancels the rename alone.
class RenameEditor : public QWidget {
    Q_OBJECT
public:
    explicit RenameEditor(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setError(const std::optional<QString>& message);
    std::optional<QString> error() const;
    bool isFieldFocused() const;
    void focusField();

    QLineEdit* field() const { return m_field; }

signals:
    void commitRequested();
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QLabel* m_error;
    QAbstractButton* m_cancel;
    QAbstractButton* m_save;
};
