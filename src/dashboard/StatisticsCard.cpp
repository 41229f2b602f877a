/*
 * Shows five figures side by side, each with a tinted badge, a title, a value and a subtitle. The
 * constructor builds the items through addItem and keeps their changeable labels in m_items.
 * showFigures later writes ready-made strings into those labels by position, so the order of the
 * items in the constructor and the indices in showFigures must be changed together. values and
 * subtitles read the labels back in the same order.
 */
#include "dashboard/StatisticsCard.h"

#include "dashboard/DashboardFigures.h"
#include "dashboard/DashboardText.h"
#include "ui/kit/SystemColors.h"
#include "ui/theme/CardBackground.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The round tinted badge behind a figure's symbol.
class StatBadge : public QWidget {
public:
    StatBadge(const QString& symbol, const QColor& tint, QWidget* parent)
        : QWidget(parent)
        , m_tint(tint)
    {
        // A square of fixed size, so the ellipse painted over the whole rectangle comes out as a
        // circle.
        setFixedSize(28, 28);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SymbolLabel(symbol, 14, tint, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The same colour as the symbol at 18 percent opacity, so the symbol stands out on its own
        // tint.
        painter.setBrush(Palette::withOpacity(m_tint, 0.18));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_tint;
};

} // namespace

StatisticsCard::StatisticsCard(QWidget* parent)
    : QWidget(parent)
{
    // The widget takes ownership of the effect.
    setGraphicsEffect(new CardBackground(this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    // addItem appends to the card's layout, so the row layout must be installed before this point.
    // The entries of a braced list are evaluated from left to right, which makes the order on
    // screen equal to the index order. Items given an empty subtitle here get theirs from
    // showFigures.
    m_items = {
        addItem(QStringLiteral("photo.stack"), SystemColors::purple(), QStringLiteral("Photos Indexed"), {}),
        addItem(QStringLiteral("person.2"), SystemColors::blue(), QStringLiteral("Faces Detected"),
                QStringLiteral("Unique Faces")),
        addItem(QStringLiteral("person.crop.circle"), SystemColors::pink(), QStringLiteral("Unique People"), {}),
        addItem(QStringLiteral("square.on.square"), SystemColors::purple(), QStringLiteral("Duplicate Groups"),
                QStringLiteral("Similar Photos")),
        addItem(QStringLiteral("externaldrive"), SystemColors::teal(), QStringLiteral("Recoverable Space"),
                QStringLiteral("From Duplicates")),
    };
}

// Builds one item, appends it to the card's row and returns the two labels whose text can change.
// The title is fixed, so no pointer to it is handed back. The labels belong to the item widget
// through Qt's parent chain, and the returned struct only points at them.
StatisticsCard::Item StatisticsCard::addItem(const QString& symbol, const QColor& tint, const QString& title,
                                             const QString& subtitle)
{
    auto* item = new QWidget(this);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new StatBadge(symbol, tint, item), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(dashboardText(title, Fonts::system(10), Palette::textMuted(), item, 0.8));
    Item shown{dashboardText({}, Fonts::system(14, QFont::Bold), Palette::textSecondary(), item, 0.8),
               dashboardText(subtitle, Fonts::system(9), Palette::withOpacity(Palette::textMuted(), 0.7), item, 0.75)};
    texts->addWidget(shown.value);
    texts->addWidget(shown.subtitle);
    row->addLayout(texts, 1);
    // layout() returns the base class, which has no way to add a widget with a stretch factor. The
    // cast holds because the constructor installs a QHBoxLayout. The equal factor of 1 lets the
    // items share spare width evenly.
    static_cast<QHBoxLayout*>(layout())->addWidget(item, 1);
    return shown;
}

// Items 1, 3 and 4 have constant subtitles, so only their values are written. Items 0 and 2 carry
// subtitles that change with the figures.
void StatisticsCard::showFigures(const DashboardFigures& figures)
{
    m_items[0].value->setText(figures.photosIndexed);
    m_items[0].subtitle->setText(figures.sourcesSubtitle);
    m_items[1].value->setText(figures.facesDetected);
    m_items[2].value->setText(figures.peopleCount);
    m_items[2].subtitle->setText(figures.unnamedSubtitle);
    m_items[3].value->setText(figures.duplicateGroups);
    m_items[4].value->setText(figures.recoverableSpace);
}

// One entry for each item, in display order. The values are empty strings until showFigures has
// run.
QStringList StatisticsCard::values() const
{
    QStringList shown;
    for (const Item& item : m_items)
        shown << item.value->text();
    return shown;
}

// Includes the constant subtitles as well as those set by showFigures, so positions match the list
// from values().
QStringList StatisticsCard::subtitles() const
{
    QStringList shown;
    for (const Item& item : m_items)
        shown << item.subtitle->text();
    return shown;
}
