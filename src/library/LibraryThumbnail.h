#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class CellImageLoader;
class ImageSourceService;

// One photo tile of the Library grid: the picture cut to a rounded square, a reveal and a
// trash button over its bottom trailing corner, and the photo's name below. The grid
// recycles tiles, so what a tile shows (and whether its photo is being deleted) is given
// by the screen at every bind; the tile only forwards clicks.
class LibraryThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int captionHeight = 18; // spacing 4 and one line of the name
    static constexpr int buttonSide = 26;
    static constexpr QSizeF imageSize{260, 260};

    LibraryThumbnail(const ImageSourceService& images, QWidget* parent = nullptr);

    void bind(const QString& identifier, const QString& name, bool deleting);
    QString identifier() const { return m_identifier; }
    bool isDimmed() const { return m_deleting; }
    bool hasImage() const { return m_image.has_value(); }

    QRect squareRect() const;
    QRect revealButtonRect() const;
    QRect deleteButtonRect() const;

signals:
    void openRequested(const QString& identifier);
    void revealRequested(const QString& identifier);
    void deleteRequested(const QString& identifier);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Target { none, square, reveal, remove };
    Target targetAt(const QPoint& point) const;
    // The rounded square with its picture, scaled and cut once rather than at every paint:
    // a scrolling grid paints each tile many times.
    const QPixmap& renderedSquare();
    static QPixmap buttonsPixmap(qreal devicePixelRatio);

    const ImageSourceService& m_images;
    CellImageLoader* m_loader;
    QString m_identifier;
    QString m_name;
    bool m_deleting = false;
    std::optional<QImage> m_image;
    QPixmap m_square; // null when it must be drawn again
    QString m_elidedName;
    int m_elidedWidth = -1;
    Target m_pressed = Target::none;
};
