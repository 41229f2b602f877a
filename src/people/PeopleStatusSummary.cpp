/*
 * Lays out the scan summary as one row and fills in its values later. The constructor builds every
 * item once, with item() handing back the text label through its reference parameter; show() then
 * only changes texts and visibility. The duration and skipped items also keep their enclosing box,
 * so that icon and text appear and vanish together. The text getters read back from the labels,
 * which makes the widgets the only store of these values.
 */
#include "people/PeopleStatusSummary.h"

#include "people/PeopleTexts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/SymbolLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setFont(font);
    // Plain text keeps Qt from guessing the format, so characters that look like markup appear as
    // typed.
    result->setTextFormat(Qt::PlainText);
    QPalette pal = result->palette();
    pal.setColor(QPalette::WindowText, color);
    result->setPalette(pal);
    return result;
}

// An image in the caption size (muted unless tinted) beside a subheadline text, 4 apart.
QWidget* item(const QString& symbol, QLabel*& text, QWidget* parent, const QColor& tint = Palette::textMuted())
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolLabel(symbol, Fonts::caption().pixelSize() + 2, tint, box));
    // Sets the caller's pointer. The label starts empty and belongs to the box, so it lives as
    // long as the box does.
    text = label({}, Fonts::subheadline(), Palette::textSecondary(), box);
    row->addWidget(text);
    return box;
}

} // namespace

PeopleStatusSummary::PeopleStatusSummary(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* complete = new QWidget(this);
    auto* completeRow = new QHBoxLayout(complete);
    completeRow->setContentsMargins(0, 0, 0, 0);
    completeRow->setSpacing(8);
    completeRow->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), 14, Palette::accent(), complete));
    completeRow->addWidget(label(PeopleTexts::scanComplete, Fonts::bold(Fonts::subheadline()),
                                 Palette::textSecondary(), complete));
    row->addWidget(complete);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::border().name()));
    row->addWidget(divider);
    row->addWidget(item(QStringLiteral("photo.stack"), m_photos, this));
    row->addWidget(item(QStringLiteral("person.2"), m_faces, this));
    m_durationItem = item(QStringLiteral("clock"), m_duration, this);
    row->addWidget(m_durationItem);
    m_skippedItem = item(QStringLiteral("exclamationmark.triangle.fill"), m_skipped, this, Palette::warning());
    // Stays hidden until show() is given a note.
    m_skippedItem->hide();
    row->addWidget(m_skippedItem);
}

// This overload hides QWidget::show() for calls made through this class; to make the widget itself
// visible, use setVisible(true) or name the base class.
void PeopleStatusSummary::show(qint64 photos, qint64 faces, std::optional<double> lastScanSeconds,
                               const QString& skippedNote)
{
    // The row layout skips hidden items along with their spacing, so no gap is left behind.
    m_skippedItem->setVisible(!skippedNote.isEmpty());
    m_skipped->setText(skippedNote);
    m_photos->setText(PeopleTexts::statusPhotosText(photos));
    m_faces->setText(PeopleTexts::statusFacesText(faces));
    // Presence decides, not the value: a scan of 0 seconds still shows 00:00:00, while no value
    // hides the item.
    m_durationItem->setVisible(lastScanSeconds.has_value());
    m_duration->setText(lastScanSeconds ? PeopleTexts::formatDuration(*lastScanSeconds) : QString());
}

QString PeopleStatusSummary::photosText() const
{
    return m_photos->text();
}

QString PeopleStatusSummary::facesText() const
{
    return m_faces->text();
}

QString PeopleStatusSummary::durationText() const
{
    // isHidden() looks at the item's own hidden flag, whereas isVisible() would also be false
    // whenever a parent is not on screen.
    return m_durationItem->isHidden() ? QString() : m_duration->text();
}

QString PeopleStatusSummary::skippedText() const
{
    return m_skippedItem->isHidden() ? QString() : m_skipped->text();
}
