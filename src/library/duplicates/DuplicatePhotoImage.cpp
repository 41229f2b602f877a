/*
 * Holds the one picture its owner widget paints, fills it when an asynchronous load lands and then
 * asks for a repaint.
 */
#include "library/duplicates/DuplicatePhotoImage.h"

#include "ui/widgets/CellImageLoader.h"

#include <QWidget>

DuplicatePhotoImage::DuplicatePhotoImage(QWidget* owner)
    : m_owner(owner), m_loader(new CellImageLoader(owner))
{
}

void DuplicatePhotoImage::show(const QString& identifier, const ImageSourceService& images, QSizeF targetSize)
{
    // Asking again for the photo already keyed keeps its picture, so a change of state alone
    // doesn't flash the placeholder.
    if (identifier != m_loader->key())
        m_image = QImage();
    QPointer<QWidget> owner = m_owner;
    m_loader->load(identifier, CellImageLoader::photo(images, identifier, targetSize),
                   [this, owner](const std::optional<QImage>& image) {
                       // The loader dies with the owner, and this object with it.
                       if (!owner)
                           return;
                       // No result becomes a null image, which the tile paints as its placeholder.
                       m_image = image.value_or(QImage());
                       owner->update();
                   });
}

void DuplicatePhotoImage::clear()
{
    m_loader->cancel();
    m_image = QImage();
}
