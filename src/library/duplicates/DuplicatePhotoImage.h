#pragma once

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>

class CellImageLoader;
class ImageSourceService;
class QWidget;

// The picture a duplicates tile or the preview panel shows: one photo at a time, asked through
// the shared image service. Showing another photo drops the old picture at once, so the
// placeholder shows while the new one loads; a load for an earlier photo never lands, and a
// photo that cannot be loaded leaves the placeholder. The owner repaints when a picture lands.
class DuplicatePhotoImage {
public:
    explicit DuplicatePhotoImage(QWidget* owner);

    void show(const QString& identifier, const ImageSourceService& images, QSizeF targetSize);
    // No photo: the load under way is dropped and the placeholder shows.
    void clear();

    const QImage& image() const { return m_image; }

private:
    QPointer<QWidget> m_owner;
    CellImageLoader* m_loader;
    QImage m_image;
};
