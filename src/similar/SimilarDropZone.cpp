/*
 * Builds a panel with a symbol, a title and a hint, and follows a drag across it. Entering with an
 * acceptable file turns a highlight flag on, and leaving or dropping turns it off; the paint
 * handler picks its colours from that flag. A drop with a usable path ends in a signal carrying
 * the path, while clicks come from the base class and are handled by whoever connects to them.
 */
#include "similar/SimilarDropZone.h"

#include "similar/SimilarFacesTexts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/SymbolLabel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 16;
constexpr qreal borderWidth = 1.5;

} // namespace

SimilarDropZone::SimilarDropZone(QWidget* parent) : TapArea(parent)
{
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(new SymbolLabel(QStringLiteral("square.and.arrow.up"), 44, Palette::accent()), 0,
                      Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Drop a photo here"));
    title->setFont(Fonts::bold(Fonts::title3()));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::textSecondary().name()));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(
        QStringLiteral("or click to browse — we'll find every picture of that person in your library."));
    hint->setFont(Fonts::callout());
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::textMuted().name()));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    // A centring layout gives a wrapped label only one line's height: ask for what the
    // wrapped text needs at its fixed width.
    hint->setFixedWidth(360);
    hint->setMinimumHeight(hint->heightForWidth(360));
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Lets clicks on the texts fall through to the panel itself. This has to come after the labels
    // are added to the layout, which makes them children that the search can find.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SimilarDropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroked inside the edge, so the whole line shows.
    const QRectF frame = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, m_dropTargeted ? Palette::accentSoft() : Palette::fieldBackground());
    QPen pen(m_dropTargeted ? Palette::accent() : Palette::border(), borderWidth);
    // Dashes and gaps of 6 pixels, in units of the line width.
    pen.setDashPattern({6 / borderWidth, 6 / borderWidth});
    painter.setPen(pen);
    painter.drawPath(shape);
}

void SimilarDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event left unaccepted means Qt delivers no leave or drop for this drag, so the
    // highlight must not be turned on here either.
    if (!SimilarFacesTexts::droppedLocalFile(event->mimeData()->urls()))
        return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void SimilarDropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTargeted(false);
}

void SimilarDropZone::dropEvent(QDropEvent* event)
{
    // A drop arrives in place of a leave event, so the highlight has to be cleared here too,
    // before the early return below.
    setDropTargeted(false);
    // The same check as on entering, this time for the path itself.
    const std::optional<QString> path = SimilarFacesTexts::droppedLocalFile(event->mimeData()->urls());
    if (!path)
        return;
    event->acceptProposedAction();
    emit fileDropped(*path);
}

// Repaints only on a real change, so repeated calls with the same value cost nothing.
void SimilarDropZone::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    update();
}
