/*
 * Lays out one grid cell by hand: a clickable photo area with controls over its corners, and a
 * caption row below. Binding stores the result's identifier and texts, then runs the resize
 * handler, which holds all the positioning. The photo arrives separately through its own setter,
 * so a cell can show its texts over a placeholder first. Clicks leave as signals with the
 * identifier bound at that moment.
 */
#include "similar/SimilarFaceTile.h"

#include "similar/PhotoSquarePainter.h"

#include "ui/kit/PlainText.h"
#include "ui/kit/Texts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CellImageLoader.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TapArea.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr qreal cornerRadius = 10;
constexpr int controlPadding = 6;
constexpr qreal symbolSize = 16;

// Wraps a symbol in a clickable area with a soft shadow, which sets it off from the photo behind.
// The area belongs to the given parent and takes over the symbol through its layout.
TapArea* cornerControl(QWidget* parent, SymbolLabel* symbol, const QString& toolTip = {})
{
    auto* area = new TapArea(parent);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(controlPadding, controlPadding, controlPadding, controlPadding);
    layout->addWidget(symbol);
    area->setToolTip(toolTip);
    auto* shadow = new QGraphicsDropShadowEffect(area);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(2);
    shadow->setOffset(0, 0);
    area->setGraphicsEffect(shadow);
    // No layout manages the area, so it takes its size here; the tile's resize handler places it
    // by that size.
    area->adjustSize();
    return area;
}

} // namespace

// The photo filling a rounded square over its placeholder; clicking it opens the photo.
class ThumbnailSquare : public TapArea {
public:
    using TapArea::TapArea;
    // While null, only the placeholder is painted. Whoever changes it must ask for the repaint.
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintPhotoSquare(painter, QRectF(rect()), image, Palette::placeholder(), cornerRadius);
    }
};

SimilarFaceTile::SimilarFaceTile(QWidget* parent)
    : QWidget(parent)
    , m_square(new ThumbnailSquare(this))
    , m_unticked(new SymbolLabel(QStringLiteral("square"), symbolSize, Qt::white))
    , m_ticked(new SymbolLabel(QStringLiteral("checkmark.square.fill"), symbolSize, Palette::accent()))
    , m_badge(new QLabel(m_square))
    , m_caption(new QWidget(this))
    , m_rank(new QLabel(m_caption))
    , m_fileName(new QLabel(m_caption))
    , m_loader(new CellImageLoader(this))
{
    m_checkBox = cornerControl(m_square, m_unticked);
    // Both tick symbols sit in one control, and just one of them is shown at a time.
    m_checkBox->layout()->addWidget(m_ticked);
    m_ticked->hide();
    m_info = cornerControl(
        m_square, new SymbolLabel(QStringLiteral("info.circle.fill"), symbolSize, Qt::white, Palette::accent()),
        QStringLiteral("Photo info and location"));
    m_remove = cornerControl(
        m_square, new SymbolLabel(QStringLiteral("xmark.circle.fill"), symbolSize, Qt::white, Palette::textMuted()));

    m_badge->setFont(Fonts::system(11, QFont::Bold));
    m_badge->setContentsMargins(6, 3, 6, 3);
    // The background needs the form of the name that includes alpha, or its 0.9 opacity would be
    // lost.
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; }")
                               .arg(Palette::accent().name(), Palette::withOpacity(Palette::card(), 0.9).name(QColor::HexArgb)));
    // A click on the badge opens the photo like the square.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A file name is the file system's text: never markup.
    for (QLabel* label : {m_badge, m_rank, m_fileName})
        label->setTextFormat(Qt::PlainText);
    m_rank->setFont(Fonts::system(10, QFont::Bold));
    m_rank->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::accent().name()));
    m_fileName->setFont(Fonts::system(10));
    m_fileName->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::textMuted().name()));
    m_fileName->setMinimumWidth(1);

    // The handlers read the identifier when the click comes, so binding the cell to another result
    // needs no new connections.
    connect(m_square, &QAbstractButton::clicked, this, [this] { emit openRequested(m_identifier); });
    connect(m_info, &QAbstractButton::clicked, this, [this] { emit openRequested(m_identifier); });
    connect(m_checkBox, &QAbstractButton::clicked, this, [this] { emit toggleRequested(m_identifier); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(m_identifier); });
}

void SimilarFaceTile::bind(const SimilarFacesViewModel::Result& result, int rank, const QString& fileName,
                           bool selected)
{
    // Must run before the identifier is replaced. A different result drops the old photo, so it
    // can't appear under the new name; binding the same result again, as after a tick, keeps the
    // photo without a flicker.
    if (result.id != m_identifier)
        setImage(std::nullopt);
    m_identifier = result.id;
    m_fullFileName = fileName;
    m_ticked->setVisible(selected);
    m_unticked->setVisible(!selected);
    m_badge->setText(percentText(result.similarity));
    // The badge is placed by its right edge, so its width has to match the new text before the
    // layout below.
    m_badge->adjustSize();
    m_rank->setText(QStringLiteral("#%1").arg(rank));
    // On the row, not the label: the labels have none of their own, so the rank, the gap
    // and the space after a short name show it too.
    m_caption->setToolTip(plainToolTip(fileName));
    // New texts change the badge, rank and name widths even when the tile keeps its size, so no
    // resize event would come. The handler ignores its argument, which is why null works.
    resizeEvent(nullptr);
}

void SimilarFaceTile::setImage(const std::optional<QImage>& image)
{
    m_square->image = image.value_or(QImage());
    m_square->update();
}

// Asks for the explicit hidden state rather than visibility, so the answer holds even while the
// tile itself is not on screen.
bool SimilarFaceTile::isTicked() const
{
    return !m_ticked->isHidden();
}

bool SimilarFaceTile::hasImage() const
{
    return !m_square->image.isNull();
}

TapArea* SimilarFaceTile::square() const
{
    return m_square;
}

QString SimilarFaceTile::badgeText() const
{
    return m_badge->text();
}

QString SimilarFaceTile::rankText() const
{
    return m_rank->text();
}

void SimilarFaceTile::resizeEvent(QResizeEvent*)
{
    // A tile 200 wide and 218 high gives min(200, 218 - 18) = 200; the caption then starts at 204
    // and is 14 high. The lower bound of 1 keeps the height positive in a tiny tile.
    const int side = std::max(1, std::min(width(), height() - captionHeight));
    m_square->setGeometry(0, 0, width(), side);
    m_checkBox->move(0, 0);
    m_badge->move(width() - m_badge->width() - controlPadding, controlPadding);
    m_info->move(0, side - m_info->height());
    m_remove->move(width() - m_remove->width(), side - m_remove->height());

    m_caption->setGeometry(0, side + 4, width(), captionHeight - 4);
    const int rankWidth = m_rank->sizeHint().width();
    m_rank->setGeometry(0, 0, rankWidth, m_caption->height());
    const int nameLeft = rankWidth + 4;
    const int nameWidth = std::max(1, width() - nameLeft);
    m_fileName->setGeometry(nameLeft, 0, nameWidth, m_caption->height());
    // Elided from the full name each time, so a tile that grows again gets back the letters it
    // lost.
    m_fileName->setText(m_fileName->fontMetrics().elidedText(m_fullFileName, Qt::ElideMiddle, nameWidth));
}
