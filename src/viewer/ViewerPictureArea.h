#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <utility>

class Spinner;
class SymbolLabel;

// The viewing area: a faint rounded well with the picture fitted, turned, zoomed and moved
// as the viewer's state says. It forwards drags (once they pass 10 points) and double
// clicks made on it; it decides nothing. While a load runs it shows a spinner; a load that ended with
// nothing shows a static photo symbol instead of spinning for ever.
class ViewerPictureArea : public QWidget {
    Q_OBJECT
public:
    explicit ViewerPictureArea(QWidget* parent = nullptr);

    void setLoading();
    // The load's result: a picture, or nothing when it could not be loaded.
    void setImage(std::optional<QImage> image);
    const std::optional<QImage>& image() const { return m_image; }
    bool isLoading() const { return m_loading; }
    // A load's result is set but not yet on screen; resultDrawn() follows its first paint.
    bool awaitsFirstPaint() const { return m_awaitsFirstPaint; }
    bool showsMissingSymbol() const;

    struct View {
        double zoom = 1;
        double rotation = 0;
        QPointF offset;
        friend bool operator==(const View&, const View&) = default;
    };
    // Animated changes ease out over 0.15 s from what is drawn now.
    void setView(const View& view, bool animated);
    // What is drawn now (the animation's current value while one runs).
    View shownView() const { return m_shown; }

signals:
    // The last result set (picture or missing symbol) has been painted, from a later turn of
    // the event loop.
    void resultDrawn();
    void dragChanged(QPointF translation);
    void dragEnded();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void placeIndicators();
    // The picture's size on screen at zoom 1, in device pixels.
    QSize fittedDeviceSize(const QImage& image) const;
    void prepareFitted();
    // Scales the picture on a worker; the copy lands on a later turn.
    void makeFittedCopy(const QImage& image);
    static QCoro::Task<> scaleFittedCopy(QPointer<ViewerPictureArea> self, QImage image, QSize target);

    std::optional<QImage> m_image;
    // The smooth copy at zoom 1 of the picture shown, if made yet.
    const QPixmap* fittedCopy() const;

    struct FittedCopy {
        qint64 imageKey;
        QPixmap pixmap;
    };
    // Pictures smoothly scaled once to their size at zoom 1, the one shown first: drawing one
    // costs a copy, where scaling the 2000-pixel picture costs milliseconds, so that is done
    // on a worker. The last few are kept, so stepping back to a photo just seen paints at once.
    QList<FittedCopy> m_fitted;
    // The copies being scaled, so a paint or a step back does not ask twice.
    QList<std::pair<qint64, QSize>> m_scaling;
    bool m_fittedScheduled = false;
    // The faint rounded well behind the picture, drawn once per size.
    QPixmap m_well;
    bool m_loading = false;
    bool m_awaitsFirstPaint = false;
    View m_shown;
    View m_from;
    View m_to;
    QVariantAnimation m_animation;
    Spinner* m_spinner;
    SymbolLabel* m_missing;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    // When the last two presses on the area came: a double click counts only when its first
    // press came here too. The click on a thumbnail that opened the viewer does not.
    std::optional<quint64> m_lastPress;
    std::optional<quint64> m_pressBefore;
};
