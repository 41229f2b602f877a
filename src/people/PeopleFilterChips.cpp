/*
 * Builds a row of clickable filter chips, each a title and a count, and paints the selected one
 * differently. The row does not change its own selection: a click emits filterChosen, and the
 * owner answers by calling show() with the counts and the selected option. The constructor makes
 * one chip for each option and records its parts in m_chips, which the other methods search or
 * walk.
 */
#include "people/PeopleFilterChips.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Starts from the label's own palette, so its other colour roles stay as they are.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// The count capsule behind a chip's number.
class CountBadge : public QLabel {
public:
    explicit CountBadge(QWidget* parent) : QLabel(parent)
    {
        setFont(Fonts::system(10, QFont::Bold));
        setContentsMargins(6, 2, 6, 2);
        setAlignment(Qt::AlignCenter);
        // The badge lies on top of the chip; without this a click on the number would not reach
        // the TapArea.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setFill(const QColor& fill) { m_fill = fill; update(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::capsule(rect()), m_fill);
        // Ended before the base class paints the text, since a widget can have one active painter
        // at a time.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

// A chip: the label line over a 2-point underline, filled with the gradient when selected.
class ChipTap : public TapArea {
public:
    using TapArea::TapArea;
    // A plain field: whoever sets it must also call update(), as show() does.
    bool selected = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!selected)
            return;
        QPainter painter(this);
        const QRectF line(0, height() - 2, width(), 2);
        painter.fillRect(line, Palette::accentGradient(line));
    }
};

} // namespace

PeopleFilterChips::PeopleFilterChips(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    for (PeopleFilterOption option : allPeopleFilterOptions()) {
        auto* tap = new ChipTap(this);
        tap->setFocusPolicy(Qt::NoFocus);
        tap->setAccessibleName(title(option));
        auto* column = new QVBoxLayout(tap);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* titleLabel = new QLabel(title(option), tap);
        titleLabel->setFont(Fonts::system(14, QFont::DemiBold));
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* count = new CountBadge(tap);
        line->addWidget(titleLabel);
        line->addWidget(count);
        column->addLayout(line);
        column->addSpacing(2); // the underline
        row->addWidget(tap);
        m_chips.append({option, tap, titleLabel, count});
        // `option` is captured by value because the loop variable is gone by the time of a click.
        connect(tap, &TapArea::clicked, this, [this, option] { emit filterChosen(option); });
    }
    // Takes up the spare width, which keeps the chips together at the left.
    row->addStretch(1);
}

// Emits nothing, so the owner can call it from its own refresh without starting another round.
void PeopleFilterChips::show(const PeopleChipCounts& counts, PeopleFilterOption selected)
{
    m_selected = selected;
    for (const Chip& chip : m_chips) {
        const bool isSelected = chip.option == selected;
        // This cast and the one to CountBadge hold because the constructor fills m_chips with just
        // these classes; the header knows their base types alone.
        static_cast<ChipTap*>(chip.tap)->selected = isSelected;
        setTextColor(chip.title, isSelected ? Palette::textSecondary() : Palette::textMuted());
        auto* badge = static_cast<CountBadge*>(chip.count);
        badge->setText(QString::number(counts.count(chip.option)));
        setTextColor(badge, isSelected ? Palette::accent() : Palette::textMuted());
        badge->setFill(isSelected ? Palette::accentSoft() : Palette::placeholder());
        chip.tap->update();
    }
}

TapArea* PeopleFilterChips::chip(PeopleFilterOption option) const
{
    for (const Chip& chip : m_chips) {
        if (chip.option == option)
            return chip.tap;
    }
    return nullptr;
}

// Reads the number back from the badge, so it is empty until the first show().
QString PeopleFilterChips::countText(PeopleFilterOption option) const
{
    for (const Chip& chip : m_chips) {
        if (chip.option == option)
            return chip.count->text();
    }
    return {};
}

void PeopleFilterChips::paintEvent(QPaintEvent*)
{
    // The thin line along the row's bottom edge, under the chips' underlines.
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::placeholder());
}
