#include "viewer/ViewerPictureArea.h"

#include "platform/async/WorkerPools.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/WidgetRendering.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"
#include "viewer/PictureGeometry.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {
constexpr qreal dragThreshold = 10;
constexpr qreal cornerRadius = 18;
constexpr qsizetype keptFittedCopies = 4;
// How far along each edge the well's continuous corners curve (Shapes::continuousRoundedRect).
constexpr qreal cornerSpan = cornerRadius * 1.28;

// True when `covered` keeps clear of the well's rounded corners, where clipping to the well
// would cut something: the picture at zoom 1 almost always does, and then needs no clip path.
bool clearOfCorners(const QRectF& covered, const QRectF& area)
{
    const qreal span = cornerSpan + 1;
    const QRectF corners[] = {
        QRectF(area.topLeft(), QSizeF(span, span)),
        QRectF(area.right() - span, area.top(), span, span),
        QRectF(area.left(), area.bottom() - span, span, span),
        QRectF(area.right() - span, area.bottom() - span, span, span),
    };
    for (const QRectF& corner : corners)
        if (covered.intersects(corner))
            return false;
    return true;
}

// Smooth scaling of a whole picture takes milliseconds: never on the GUI thread.
QThreadPool& scalingPool()
{
    static QThreadPool* pool = WorkerPools::make(QStringLiteral("viewer-scaling"), 1);
    return *pool;
}

// A copy without a see-through pixel is kept as RGB32, so that drawing it is a plain copy
// of its lines instead of a blend of every pixel.
QImage opaqueWherePossible(QImage image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// The whole pixels inside `rect`.
QRect pixelsWithin(const QRectF& rect)
{
    const int left = int(std::ceil(rect.left()));
    const int top = int(std::ceil(rect.top()));
    return QRect(QPoint(left, top), QPoint(int(std::floor(rect.right())) - 1, int(std::floor(rect.bottom())) - 1));
}
} // namespace

ViewerPictureArea::ViewerPictureArea(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new Spinner(Spinner::Size::regular, this))
    , m_missing(new SymbolLabel(QStringLiteral("photo"), 40, Palette::textFaint(), this))
{
    m_spinner->hide();
    m_missing->hide();
    m_missing->setObjectName(QStringLiteral("missingPictureSymbol"));
    m_animation.setDuration(150);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_shown = {m_from.zoom + (m_to.zoom - m_from.zoom) * t, m_from.rotation + (m_to.rotation - m_from.rotation) * t,
                   m_from.offset + (m_to.offset - m_from.offset) * t};
        update();
    });
}

void ViewerPictureArea::setLoading()
{
    m_image.reset();
    m_loading = true;
    m_awaitsFirstPaint = false;
    m_missing->hide();
    m_spinner->show();
    update();
}

void ViewerPictureArea::setImage(std::optional<QImage> image)
{
    m_image = std::move(image);
    m_loading = false;
    // The smooth copy is made once the fast first paint is on screen, so the two do not share
    // the machine; a hidden area has no paint to wait for.
    m_awaitsFirstPaint = isVisible();
    m_spinner->hide();
    m_missing->setVisible(!m_image);
    update();
}

bool ViewerPictureArea::showsMissingSymbol() const
{
    return !m_missing->isHidden();
}

void ViewerPictureArea::setView(const View& view, bool animated)
{
    m_animation.stop();
    m_to = view;
    if (!animated || !isVisible()) {
        m_shown = view;
        update();
        return;
    }
    m_from = m_shown;
    m_animation.start();
}

void ViewerPictureArea::resizeEvent(QResizeEvent*)
{
    placeIndicators();
}

void ViewerPictureArea::placeIndicators()
{
    for (QWidget* indicator : {static_cast<QWidget*>(m_spinner), static_cast<QWidget*>(m_missing)}) {
        const QSize size = indicator->sizeHint();
        indicator->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }
}

void ViewerPictureArea::paintEvent(QPaintEvent*)
{
    if (m_awaitsFirstPaint) {
        m_awaitsFirstPaint = false;
        // Made even if another photo is shown by the time it is ready, so that coming back to
        // this one paints from the smooth copy at once.
        QTimer::singleShot(0, this, [this, drawn = m_image] {
            if (drawn)
                makeFittedCopy(*drawn);
            emit resultDrawn();
        });
    }
    // The well and the picture are drawn every step; antialiased path fills and clips over
    // the whole area cost milliseconds (and a round trip through Qt's fill threads), so the
    // well is drawn once per size and the clip is left out where it would cut nothing.
    const QPainterPath well = Shapes::continuousRoundedRect(rect(), cornerRadius);
    renderOnce(m_well, *this, false, [&well](QPainter& onto) {
        onto.setRenderHint(QPainter::Antialiasing);
        onto.fillPath(well, QColor(0, 0, 0, qRound(255 * 0.04)));
    });
    QPainter painter(this);
    if (!m_image || m_image->isNull()) {
        painter.drawPixmap(0, 0, m_well);
        return;
    }
    const QSizeF area = size();
    const QSizeF picture = m_image->size();
    const QSizeF fitted = PictureGeometry::fittedSize(picture, area, m_shown.rotation);
    const bool cornersClear = clearOfCorners(
        PictureGeometry::coveredRect(picture, area, m_shown.rotation, m_shown.zoom, m_shown.offset), rect());
    const QPixmap* copy = m_shown.zoom == 1 ? fittedCopy() : nullptr;
    if (copy && std::fmod(m_shown.rotation, 360.0) == 0) {
        // Upright at zoom 1 the copy is drawn pixel for pixel, on whole pixels: a copy
        // instead of a resampling, at most half a pixel from the exact centre.
        const QSizeF shown = QSizeF(copy->size()) / copy->devicePixelRatio();
        const QPointF topLeft(std::round((area.width() - shown.width()) / 2 + m_shown.offset.x()),
                              std::round((area.height() - shown.height()) / 2 + m_shown.offset.y()));
        // An opaque picture hides the well under it; only the margins around it are blended.
        const bool hidesWell = cornersClear && !copy->hasAlphaChannel();
        if (hidesWell)
            painter.setClipRegion(QRegion(rect()).subtracted(pixelsWithin(QRectF(topLeft, shown))));
        painter.drawPixmap(0, 0, m_well);
        if (hidesWell) {
            painter.setClipping(false);
        } else if (!cornersClear) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(well);
        }
        painter.drawPixmap(topLeft, *copy);
        return;
    }
    painter.drawPixmap(0, 0, m_well);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!cornersClear)
        painter.setClipPath(well);
    painter.setTransform(PictureGeometry::transform(picture, area, m_shown.rotation, m_shown.zoom, m_shown.offset));
    if (copy) {
        painter.drawPixmap(QRectF(QPointF(), fitted), *copy, QRectF(copy->rect()));
        return;
    }
    // Until the scaled copy exists (a worker makes it), the first pixels come from a fast
    // scale; zoomed in, the full picture is drawn smoothly.
    const bool firstPaint = m_shown.zoom == 1;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !firstPaint);
    painter.drawImage(QRectF(QPointF(), fitted), *m_image);
    if (firstPaint && !m_fittedScheduled) {
        m_fittedScheduled = true;
        QTimer::singleShot(0, this, &ViewerPictureArea::prepareFitted);
    }
}

QSize ViewerPictureArea::fittedDeviceSize(const QImage& image) const
{
    const QSizeF fitted = PictureGeometry::fittedSize(image.size(), size(), m_shown.rotation);
    return (fitted * devicePixelRatioF()).toSize();
}

const QPixmap* ViewerPictureArea::fittedCopy() const
{
    if (!m_image)
        return nullptr;
    const QSize target = fittedDeviceSize(*m_image);
    for (const FittedCopy& copy : m_fitted)
        if (copy.imageKey == m_image->cacheKey() && copy.pixmap.size() == target)
            return &copy.pixmap;
    return nullptr;
}

void ViewerPictureArea::prepareFitted()
{
    m_fittedScheduled = false;
    if (m_image)
        makeFittedCopy(*m_image);
}

void ViewerPictureArea::makeFittedCopy(const QImage& image)
{
    const QSize target = fittedDeviceSize(image);
    const qint64 imageKey = image.cacheKey();
    if (target.isEmpty() || image.isNull())
        return;
    for (const FittedCopy& copy : std::as_const(m_fitted))
        if (copy.imageKey == imageKey && copy.pixmap.size() == target)
            return;
    if (m_scaling.contains(std::pair(imageKey, target)))
        return;
    m_scaling.append({imageKey, target});
    scaleFittedCopy(QPointer<ViewerPictureArea>(this), image, target);
}

QCoro::Task<> ViewerPictureArea::scaleFittedCopy(QPointer<ViewerPictureArea> self, QImage image, QSize target)
{
    QFuture<QImage> scaling = QtConcurrent::run(&scalingPool(), [image, target] {
        return opaqueWherePossible(image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    });
    const QImage scaled = co_await scaling;
    if (!self)
        co_return;
    const qint64 imageKey = image.cacheKey();
    self->m_scaling.removeOne(std::pair(imageKey, target));
    // Made for a size the area no longer has: a later paint asks for the right one.
    if (scaled.isNull() || target != self->fittedDeviceSize(image))
        co_return;
    self->m_fitted.removeIf([imageKey](const FittedCopy& copy) { return copy.imageKey == imageKey; });
    QPixmap pixmap = QPixmap::fromImage(scaled);
    pixmap.setDevicePixelRatio(self->devicePixelRatioF());
    self->m_fitted.prepend({imageKey, std::move(pixmap)});
    if (self->m_fitted.size() > keptFittedCopies)
        self->m_fitted.removeLast();
    if (self->m_image && self->m_image->cacheKey() == imageKey)
        self->update();
}

void ViewerPictureArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position();
        m_dragging = false;
        m_pressBefore = std::exchange(m_lastPress, event->timestamp());
    }
}

void ViewerPictureArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const QPointF translation = event->position() - *m_pressAt;
    if (!m_dragging && QLineF(QPointF(), translation).length() < dragThreshold)
        return;
    m_dragging = true;
    emit dragChanged(translation);
}

void ViewerPictureArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging)
        emit dragEnded();
    m_pressAt.reset();
    m_dragging = false;
}

void ViewerPictureArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The double click's own press usually comes first, with the same time; the press of its
    // first click is the one before that.
    const quint64 at = event->timestamp();
    const std::optional<quint64> first = m_lastPress && *m_lastPress < at ? m_lastPress : m_pressBefore;
    if (first && *first < at && at - *first <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()))
        emit doubleClicked();
}
