/*
 * Shows one photo at a time in a fixed square, for cells that are reused. The loader keeps the key
 * of the photo asked for and the widget keeps the image; until the callback delivers one,
 * paintEvent leaves the placeholder bare.
 */
#include "people/MiniThumbnail.h"

#include "people/ImageFill.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/CellImageLoader.h"

#include <QPainter>

MiniThumbnail::MiniThumbnail(QWidget* parent)
    : QWidget(parent)
    , m_loader(new CellImageLoader(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
}

// The loader's key is the photo identifier itself, so there is no second copy to keep in step.
QString MiniThumbnail::identifier() const
{
    return m_loader->key();
}

void MiniThumbnail::showPhoto(const QString& identifier, const ImageSourceService& images)
{
    // Never show the photo of the item this cell showed before.
    if (m_loader->key() != identifier) {
        m_image.reset();
        update();
    }
    m_loader->load(identifier, CellImageLoader::photo(images, identifier, QSizeF(50, 50)),
                   [this](const std::optional<QImage>& image) {
                       // An empty result is stored too and leaves the placeholder showing.
                       m_image = image;
                       update();
                   });
}

void MiniThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Shapes::continuousRoundedRect(rect(), 5);
    painter.fillPath(shape, Palette::placeholder());
    if (m_image)
        ImageFill::paint(painter, *m_image, shape, rect());
}
