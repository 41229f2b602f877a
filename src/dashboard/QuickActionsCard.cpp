/*
 * Builds a card with a heading above a three-column grid of tappable tiles, each drawing its own
 * bordered panel behind a symbol and a two-line title. Everything is created once in the card's
 * constructor from one local table. A click on a tile leaves the card as an actionTapped signal
 * carrying that table entry's Action, and what follows is up to whoever is connected. The tiles
 * are kept in table order, which is also their grid order.
 */
#include "dashboard/QuickActionsCard.h"

#include "dashboard/DashboardText.h"
#include "ui/kit/SystemColors.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TapArea.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A tile: the symbol over a two-line title on a bordered field-coloured panel.
class QuickActionTile : public TapArea {
public:
    QuickActionTile(const QString& symbol, const QColor& tint, const QString& title, QWidget* parent)
        : TapArea(parent)
    {
        // The line break in the title serves the layout only, so the spoken name gets a space
        // instead: "Find Similar\nFace" becomes "Find Similar Face". The replacement runs on a
        // temporary copy because replace() changes the string it is called on.
        setAccessibleName(QString(title).replace(u'\n', u' '));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 8, 4, 8);
        column->setSpacing(8);
        column->addWidget(new SymbolLabel(symbol, 16, tint, this), 0, Qt::AlignHCenter);
        auto* label = makeTextLabel(title, Fonts::system(9), Palette::textSecondary(), this);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // An explicit minimum takes precedence over the one the layout derives from the title, so
        // a narrow card can squeeze the columns.
        setMinimumWidth(10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The one-pixel pen is centred on the path. Moving each edge in by half a pixel keeps the
        // whole stroke inside the widget, where it would otherwise be cut in half.
        const QPainterPath shape = Shapes::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        painter.fillPath(shape, isDown() ? Palette::placeholder() : Palette::fieldBackground());
        painter.setPen(QPen(Palette::border(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

QuickActionsCard::QuickActionsCard(QWidget* parent)
    : DashboardCard(parent)
{
    column()->addWidget(dashboardText(QStringLiteral("Quick Actions"), Fonts::headline(), Palette::textSecondary(), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const struct {
        const char* symbol;
        QColor tint;
        const char* title;
        Action action;
    } actions[] = {
        {"magnifyingglass", SystemColors::purple(), "Find Similar\nFace", Action::findSimilarFace},
        {"person.2", SystemColors::orange(), "Browse\nPeople", Action::browsePeople},
        {"doc.on.doc", SystemColors::pink(), "Duplicate\nPhotos", Action::duplicatePhotos},
        {"square.on.square", SystemColors::green(), "Similar\nImages", Action::similarImages},
        {"person.crop.circle.badge.questionmark", SystemColors::blue(), "Name\nPeople", Action::namePeople},
        {"photo.on.rectangle", SystemColors::yellow(), "Browse\nLibrary", Action::browseLibrary},
    };
    int index = 0;
    for (const auto& a : actions) {
        auto* tile = new QuickActionTile(QString::fromLatin1(a.symbol), a.tint, QString::fromLatin1(a.title), this);
        // Copied out because the lambda outlives the constructor, while the table that the loop
        // variable refers to does not.
        const Action action = a.action;
        connect(tile, &QAbstractButton::clicked, this, [this, action] { emit actionTapped(action); });
        // Fills row by row: index 4, the fifth entry, lands in row 1, column 1.
        grid->addWidget(tile, index / 3, index % 3);
        m_tiles.append(tile);
        ++index;
    }
    // Equal stretch shares spare width evenly among the columns.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column()->addLayout(grid);
    column()->addSpacing(4);
    column()->addStretch(1);
}
