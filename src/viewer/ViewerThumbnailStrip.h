#pragma once

#include "platform/async/CancellationToken.h"

#include <QCoroTask>

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <optional>

class CellImageLoader;
class ImageSourceService;
class QHBoxLayout;
class SymbolLabel;

// One cell of the strip: a 44-point rounded square showing the photo, outlined in the
// warning colour when it is the current photo and faded otherwise. It loads its own picture
// and cancels the load when it goes; a cell only ever shows the photo it was made for.
class ViewerThumbnail : public QAbstractButton {
    Q_OBJECT
public:
    ViewerThumbnail(QString identifier, const ImageSourceService& images, QWidget* parent = nullptr);

    // Starts the picture's load; again while it runs or after it ended does nothing.
    void load();

    const QString& identifier() const { return m_identifier; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    bool hasImage() const { return m_image.has_value(); }
    // Left the strip: stops the load now and goes once the current event is done (the cell
    // may be the one whose click moved the strip).
    void retire();

    QSize sizeHint() const override { return {44, 44}; }

signals:
    void imageApplied();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render(QPainter& painter) const;

    QString m_identifier;
    const ImageSourceService& m_images;
    CellImageLoader* m_loader;
    std::optional<QImage> m_image;
    bool m_current = false;
    // The cell drawn once at full opacity: the strip sits over the photo and repaints with
    // every step, where scaling the picture into its rounded square each time is the dear part.
    QPixmap m_rendered;
};

// The capsule at the bottom of the viewer: up to seven cells around the current photo with a
// chevron at each end that only tells whether more photos lie that way. Cells are keyed by
// photo, so a photo that stays in the strip keeps its cell and its picture.
class ViewerThumbnailStrip : public QWidget {
    Q_OBJECT
public:
    // `images` outlives the strip.
    ViewerThumbnailStrip(const ImageSourceService& images, QWidget* parent = nullptr);

    void setItems(const QStringList& identifiers, const QString& current, bool morePrevious, bool moreNext);
    // Cells wait for this, so that their decodes do not slow the main picture's.
    void loadPictures();
    QList<ViewerThumbnail*> cells() const;

    QSize sizeHint() const override;

signals:
    void photoClicked(const QString& identifier);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ImageSourceService& m_images;
    // The capsule and its shadow, drawn once for each of the last few sizes.
    QList<QPixmap> m_backgrounds;
    QHBoxLayout* m_row;
    SymbolLabel* m_previous;
    SymbolLabel* m_next;
    QHash<QString, ViewerThumbnail*> m_cells;
    QStringList m_order;
};
