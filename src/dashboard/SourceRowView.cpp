/*
 * Draws one source row and redraws it only when the data differs. showRow is the single way in: it
 * stores the row, updates the labels and pictures, and adds or removes the fading effect. The
 * getters mostly read the widgets back, so they tell what is on screen. The check symbol is the
 * exception and is kept as a name, because a pixmap cannot be turned back into one.
 */
#include "dashboard/SourceRowView.h"

#include "dashboard/DashboardText.h"
#include "ui/kit/Artwork.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SymbolLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr qreal placeholderOpacity = 0.55;

// The picture on a rounded tile of the soft accent colour.
QLabel* iconTile(QWidget* parent)
{
    auto* tile = new QLabel(parent);
    tile->setFixedSize(28, 28);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(Palette::accentSoft().name()));
    return tile;
}

} // namespace

SourceRowView::SourceRowView(QWidget* parent)
    : TapArea(parent)
    , m_check(new QLabel(this))
    , m_icon(iconTile(this))
    , m_name(dashboardText({}, Fonts::system(13), Palette::textSecondary(), this, 0.9))
    , m_detail(dashboardText({}, Fonts::system(10), Palette::textMuted(), this))
    , m_plus(new SymbolLabel(QStringLiteral("plus.circle"), 12, Palette::textMuted(), this))
{
    // The width is reserved even when there is no check box, so the pictures and names of all rows
    // start at the same place.
    m_check->setFixedWidth(16);
    m_check->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_check);
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addWidget(m_plus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SourceRowView::showRow(const DashboardFigures::SourceRow& row)
{
    // m_shown tells "never drawn" apart from "drawn with this data". Without it, a first row equal
    // to the default-constructed m_row would be skipped and the widget would stay blank.
    if (m_shown && row == m_row)
        return;
    // Has to be read before m_row is overwritten on the next line. A widget that was never drawn
    // counts as not being a placeholder, which matches its having no effect yet.
    const bool wasPlaceholder = m_shown && m_row.isPlaceholder;
    m_row = row;
    m_shown = true;
    m_name->setText(row.name);
    m_detail->setText(row.detail);
    setAccessibleName(row.name);
    // isChecked has three states: unset means no check box, true the filled square, false the
    // empty one.
    m_checkSymbol = !row.isChecked ? QString() : *row.isChecked ? QStringLiteral("checkmark.square.fill")
                                                                : QStringLiteral("square");
    // An empty pixmap clears a box left by an earlier row. isChecked is dereferenced only when the
    // symbol is not empty, and that is the case only when it holds a value.
    m_check->setPixmap(m_checkSymbol.isEmpty()
                           ? QPixmap()
                           : Icons::pixmap(m_checkSymbol, 15, *row.isChecked ? Palette::accent() : Palette::textFaint(),
                                           devicePixelRatioF()));
    m_icon->setPixmap(Artwork::pixmap(row.icon, QSize(18, 18), devicePixelRatioF()));
    m_plus->setVisible(row.isPlaceholder);
    // A placeholder that stays one keeps its effect object. For ordinary rows the second test is
    // true as well, and clearing an effect that is not there changes nothing.
    if (row.isPlaceholder != wasPlaceholder || !graphicsEffect()) {
        if (row.isPlaceholder) {
            auto* faded = new QGraphicsOpacityEffect(this);
            faded->setOpacity(placeholderOpacity);
            setGraphicsEffect(faded);
        } else {
            // Qt deletes the installed effect when it is replaced or cleared, so no pointer to it
            // is kept.
            setGraphicsEffect(nullptr);
        }
    }
}

QString SourceRowView::shownName() const
{
    return m_name->text();
}

QString SourceRowView::shownDetail() const
{
    return m_detail->text();
}

QString SourceRowView::checkSymbol() const
{
    return m_checkSymbol;
}

bool SourceRowView::showsPlus() const
{
    return !m_plus->isHidden();
}

qreal SourceRowView::drawnOpacity() const
{
    // No effect means fully opaque.
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}
