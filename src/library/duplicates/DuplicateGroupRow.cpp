/*
 * Displays either the header or one line of tiles of a group's card, and can be switched between
 * the two as a list reuses it. showHeader and showLine replace the whole state, hiding the widgets
 * of the other form rather than deleting them. Clicks are sent on as signals with the group id
 * held at that moment. paintEvent draws the matching slice of the card, and relies on the row's
 * height following DuplicateListRows.
 */
#include "library/duplicates/DuplicateGroupRow.h"

#include "library/duplicates/DuplicateListRows.h"
#include "library/duplicates/DuplicateTexts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

// The 18-point select-all check box of a header.
class SelectAllBox : public QAbstractButton {
public:
    explicit SelectAllBox(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(18, 18);
        // A click only emits clicked(); the mark changes when the owner calls setAllMarked, so the
        // box cannot run ahead of the real selection.
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Select All"));
    }
    void setAllMarked(bool allMarked)
    {
        m_allMarked = allMarked;
        update();
    }
    bool allMarked() const { return m_allMarked; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 1.5 pen, so the outline's outer edge falls on the widget's edge
        // and is not clipped.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QPainterPath shape = Shapes::continuousRoundedRect(box, 5);
        painter.fillPath(shape, m_allMarked ? Palette::accent() : QColor(Qt::white));
        painter.setPen(QPen(m_allMarked ? Palette::accent() : Palette::textMuted(), 1.5));
        painter.drawPath(shape);
        // The 11-point check mark is centred in the 18-point box: (18 - 11) / 2 = 3.5.
        if (m_allMarked)
            painter.drawPixmap(QPointF(3.5, 3.5), Icons::pixmap(QStringLiteral("checkmark"), 11, Qt::white,
                                                                devicePixelRatioF()));
    }

private:
    bool m_allMarked = false;
};

namespace {
constexpr int padding = DuplicateListRows::cardPadding;
constexpr qreal cardRadius = 12;

QLabel* captionLabel(const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::bold(Fonts::caption()));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}
} // namespace

DuplicateGroupRow::DuplicateGroupRow(QWidget* parent)
    : QWidget(parent),
      m_count(captionLabel(Palette::textMuted(), this)),
      m_expand(new TapArea(this)),
      m_expandLabel(captionLabel(Palette::accent(), m_expand)),
      m_selectAll(new SelectAllBox(this))
{
    auto* expandLayout = new QHBoxLayout(m_expand);
    expandLayout->setContentsMargins(0, 0, 0, 0);
    expandLayout->addWidget(m_expandLabel);
    m_expand->setCursor(Qt::PointingHandCursor);
    // m_groupId is read when clicked, not captured, so these connections stay right after the row
    // is given another group.
    connect(m_expand, &QAbstractButton::clicked, this, [this] { emit expandToggled(m_groupId); });
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] { emit selectAllRequested(m_groupId); });
}

void DuplicateGroupRow::showHeader(const Header& header)
{
    m_isHeader = true;
    m_groupId = header.groupId;
    m_closesCard = header.closesCard;
    m_count->setText(DuplicateTexts::groupCountText(header.photoCount));
    m_expandLabel->setText(header.isExpanded ? QStringLiteral("Show Less") : QStringLiteral("Show All"));
    m_expand->setAccessibleName(m_expandLabel->text());
    m_count->show();
    m_expand->setVisible(header.canExpand);
    m_selectAll->setVisible(header.showsSelectAll);
    m_selectAll->setAllMarked(header.allMarked);
    for (DuplicateTile* tile : std::as_const(m_tiles))
        tile->hide();
    // Must follow the texts and visibility set above, because the layout reads the label's size
    // hint and whether the box is hidden. A resize alone would not catch a change of either.
    placeHeader();
    update();
}

void DuplicateGroupRow::showLine(const Line& line, const ImageSourceService& images)
{
    m_isHeader = false;
    m_groupId = line.groupId;
    m_closesCard = line.closesCard;
    m_count->hide();
    m_expand->hide();
    m_selectAll->hide();
    // Tiles are created only when a line needs more than this row has had so far. They are kept
    // for later lines, and connected once here.
    while (m_tiles.size() < line.tiles.size()) {
        auto* tile = new DuplicateTile(this);
        connect(tile, &DuplicateTile::previewRequested, this, &DuplicateGroupRow::previewRequested);
        connect(tile, &DuplicateTile::revealRequested, this, &DuplicateGroupRow::revealRequested);
        connect(tile, &DuplicateTile::toggleRequested, this,
                [this](const QString& identifier, bool marked) { emit toggleRequested(m_groupId, identifier, marked); });
        m_tiles.append(tile);
    }
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        DuplicateTile* tile = m_tiles[i];
        if (i >= line.tiles.size()) {
            tile->hide();
            continue;
        }
        // Tiles start at the row's top edge, as the space above the first line belongs to the
        // header's height.
        tile->move(padding + int(i) * (DuplicateTile::side + DuplicateListRows::tileSpacing), 0);
        tile->bind(line.tiles[i], images);
        tile->show();
    }
    update();
}

QString DuplicateGroupRow::countText() const
{
    return m_isHeader ? m_count->text() : QString();
}

QString DuplicateGroupRow::expandText() const
{
    // isHidden() reflects the row's own show and hide calls, so the answer holds even while a
    // parent is not on screen; isVisible() would be false then.
    return m_isHeader && !m_expand->isHidden() ? m_expandLabel->text() : QString();
}

QAbstractButton* DuplicateGroupRow::selectAllBox() const
{
    return m_isHeader && !m_selectAll->isHidden() ? m_selectAll : nullptr;
}

QList<DuplicateTile*> DuplicateGroupRow::visibleTiles() const
{
    QList<DuplicateTile*> shown;
    for (DuplicateTile* tile : m_tiles) {
        if (!tile->isHidden())
            shown.append(tile);
    }
    return shown;
}

void DuplicateGroupRow::resizeEvent(QResizeEvent*)
{
    placeHeader();
}

// Places the header from right to left: box, gap of 8, expand text. If the right edge is 500, the
// box starts at 482 and a text 60 wide at 414; without the box the text ends at 500. The count
// gives up 120 on the right, and its width stops at zero in a very narrow row.
void DuplicateGroupRow::placeHeader()
{
    const int h = DuplicateListRows::headerHeight;
    const int right = width() - padding;
    m_count->setGeometry(padding, padding, qMax(0, right - padding - 120), h);
    int x = right;
    if (!m_selectAll->isHidden()) {
        x -= m_selectAll->width();
        m_selectAll->move(x, padding + (h - m_selectAll->height()) / 2);
        x -= 8;
    }
    const int expandWidth = m_expandLabel->sizeHint().width();
    m_expand->setGeometry(x - expandWidth, padding, expandWidth, h);
}

void DuplicateGroupRow::paintEvent(QPaintEvent*)
{
    // The card reaches past the row's edges where it goes on into the next or last row, so
    // only this row's part of the rounded outline is drawn.
    const qreal top = m_isHeader ? 0.5 : -cardRadius * 2;
    // A closing row's height includes the gap to the next group, so the card ends above that gap.
    // Elsewhere the outline runs 24 past the row, twice the radius, which keeps its corners and
    // end edge out of sight.
    const qreal bottom = m_closesCard ? height() - DuplicateListRows::groupSpacing - 0.5 : height() + cardRadius * 2;
    // The half-pixel offsets centre the 1-wide border on pixels, which keeps straight edges sharp.
    const QRectF card(0.5, top, width() - 1.0, bottom - top);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Shapes::continuousRoundedRect(card, cardRadius);
    painter.fillPath(shape, Palette::surfaceSubtle());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}
