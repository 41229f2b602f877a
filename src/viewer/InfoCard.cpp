/*
 * Builds a small card from an icon tile and a column with title and value, using two helpers that
 * other code can call as well. The constructor creates one of two value widgets, and setValue()
 * and value() pick the one that exists by testing m_lines.
 */
#include "viewer/InfoCard.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QWidget* makeIconTile(const QString& symbol, qreal symbolSize, int side, qreal cornerRadius, QWidget* parent)
{
    auto* tile = new RoundedBox(cornerRadius, Palette::accentSoft(), std::nullopt, parent);
    tile->setFixedSize(side, side);
    auto* layout = new QHBoxLayout(tile);
    // Without this, the style's default margins would take room from a tile that may be only 26
    // pixels wide.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbol, symbolSize, Palette::accent(), tile));
    return tile;
}

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Values and messages carry file names and types: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Changes a copy and sets it back, so the label's other palette roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

InfoCard::InfoCard(const QString& title, const QString& symbol, bool twoLines, QWidget* parent)
    : RoundedBox(12, Palette::card(), Palette::border(), parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(makeIconTile(symbol, 11, 26, 8, this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    m_title = makeLabel(title, Fonts::system(9, QFont::Medium), Palette::textMuted(), this);
    column->addWidget(m_title);
    const QFont valueFont = Fonts::system(11, QFont::DemiBold);
    // Exactly one of m_lines and m_line is set here and the other stays null; the accessors depend
    // on that.
    if (twoLines) {
        m_lines = makeLabel({}, valueFont, Palette::textSecondary(), this);
        column->addWidget(m_lines);
    } else {
        m_line = new FitLabel({}, this);
        m_line->setFont(valueFont);
        m_line->setTextColor(Palette::textSecondary());
        m_line->setMinimumScaleFactor(0.8);
        // Lets the layout make the label narrower than its text, which is what gives the shrinking
        // a chance to apply.
        m_line->setMinimumWidth(0);
        column->addWidget(m_line);
    }
    // Takes over the parentless column layout. Stretch 1 gives it the width left beside the
    // fixed-size icon tile.
    row->addLayout(column, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void InfoCard::setValue(const QString& value)
{
    if (m_lines)
        m_lines->setText(value);
    else
        m_line->setText(value);
}

QString InfoCard::value() const
{
    return m_lines ? m_lines->text() : m_line->text();
}

QString InfoCard::title() const
{
    return m_title->text();
}
