/*
 * Lays out the rename field, its error line and the two buttons, and turns user input into two
 * signals without renaming anything itself. Save and Return both end in commitRequested, Cancel
 * and Escape in cancelRequested. The owner then reads text() and reports a failure through
 * setError(). An event filter on the field sees its keys before the field does.
 */
#include "viewer/RenameEditor.h"

#include "ui/kit/GradientPill.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PillButton.h"
#include "viewer/InfoCard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

RenameEditor::RenameEditor(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("renameField"));
    m_field->setPlaceholderText(QStringLiteral("File name"));
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    m_error = makeLabel({}, Fonts::system(10), Palette::danger(), this);
    m_error->setObjectName(QStringLiteral("renameError"));
    m_error->setWordWrap(true);
    // Hidden from the start, so error() reports none and the column keeps no room for it.
    m_error->hide();
    column->addWidget(m_error);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* cancel = new PillButton(QStringLiteral("Cancel"), this);
    cancel->setFill(Qt::transparent);
    cancel->setTextColor(Palette::textMuted());
    cancel->setFont(Fonts::system(11, QFont::DemiBold));
    cancel->setPadding(QMargins(0, 5, 0, 5));
    m_cancel = cancel;
    m_cancel->setObjectName(QStringLiteral("cancelRenameButton"));
    row->addWidget(m_cancel);
    row->addStretch(1);
    auto* save = new GradientPill(QStringLiteral("Save"), this);
    save->setFont(Fonts::system(11, QFont::Bold));
    m_save = save;
    m_save->setObjectName(QStringLiteral("saveRenameButton"));
    row->addWidget(m_save);
    column->addLayout(row);

    connect(m_cancel, &QAbstractButton::clicked, this, &RenameEditor::cancelRequested);
    connect(m_save, &QAbstractButton::clicked, this, &RenameEditor::commitRequested);
}

QString RenameEditor::text() const
{
    return m_field->text();
}

void RenameEditor::setText(const QString& text)
{
    m_field->setText(text);
}

// No value hides the line, while an empty string still counts as an error and shows it.
void RenameEditor::setError(const std::optional<QString>& message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

std::optional<QString> RenameEditor::error() const
{
    // Asks for the label's own hidden flag: isVisible() would also be false while the editor or
    // its window is not shown, and the error would seem lost.
    if (m_error->isHidden())
        return std::nullopt;
    return m_error->text();
}

bool RenameEditor::isFieldFocused() const
{
    return m_field->hasFocus();
}

void RenameEditor::focusField()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

bool RenameEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    // The cast is valid for key events only, so both callers check the event type first.
    const auto isEscape = [event] { return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape; };
    // Escape belongs to the field while it has the focus: claimed before the viewer's close
    // shortcut can take it, then consumed so the dialog does not close either.
    if (event->type() == QEvent::ShortcutOverride && isEscape()) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press, which then
        // reaches the branch below.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        // Key_Enter is the one on the numeric keypad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit commitRequested();
            return true;
        }
        if (isEscape()) {
            emit cancelRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
