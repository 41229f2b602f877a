#include "people/RenamePersonSheet.h"

#include "platform/core/TextCut.h"
#include "services/records/PersonName.h"
#include "ui/theme/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenamePersonSheet::RenamePersonSheet(const QString& currentName, QWidget* parent)
    : SheetDialog(parent)
    , m_field(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("Save"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Rename Person"));
    setFixedWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* heading = new QLabel(QStringLiteral("Rename Person"), this);
    heading->setFont(Fonts::headline());
    column->addWidget(heading);
    m_field->setPlaceholderText(QStringLiteral("Name"));
    // Limited before the name goes in: laying out a stored name of any length would hold the
    // window, and the field would take 32,767 characters.
    m_field->setMaxLength(longestPersonName);
    m_field->setText(cutText(currentName, longestPersonName));
    column->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Return reaches the dialog as a click on its one default button, so Save is the only
    // Return path; a disabled Save makes Return do nothing.
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    m_save->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RenamePersonSheet::submit);
    const auto updateSave = [this] { m_save->setEnabled(cleanedName(m_field->text()).has_value()); };
    connect(m_field, &QLineEdit::textChanged, this, updateSave);
    updateSave();
}

std::optional<QString> RenamePersonSheet::cleanedName(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void RenamePersonSheet::submit()
{
    const std::optional<QString> name = cleanedName(m_field->text());
    if (!name)
        return;
    emit saved(*name);
    accept();
}

void RenamePersonSheet::showEvent(QShowEvent* event)
{
    SheetDialog::showEvent(event);
    m_field->setFocus();
}
