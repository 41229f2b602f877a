#include "services/FaceFixtures.h"

#include "services/analysis/ImageAnalysis.h"

#include <QColorSpace>
#include <QRect>

QImage demoPhoto(int number)
{
    const QImage image(demoPhotoPath(number));
    return downscaled(image, 1024).value_or(QImage());
}

QList<QImage> demoCloseUps()
{
    // Squares 1.5 times as wide as the face, around its centre, in the photos' own pixels.
    const struct {
        int photo;
        QRect square;
    } faces[] = {{1, QRect(355, 383, 235, 235)}, {1, QRect(1457, 233, 213, 213)}, {1, QRect(807, 461, 218, 218)},
                 {4, QRect(620, 95, 211, 211)},  {4, QRect(1230, 181, 208, 208)}};
    const QImage photos[] = {QImage(demoPhotoPath(1)), QImage(demoPhotoPath(4))};
    if (photos[0].isNull() || photos[1].isNull())
        return {};
    QList<QImage> closeUps;
    for (const auto& face : faces) {
        const QImage& photo = photos[face.photo == 1 ? 0 : 1];
        QImage closeUp = photo.copy(face.square).scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Plain pixels: the photos' embedded profile is one that PNG readers warn about.
        closeUp.setColorSpace(QColorSpace());
        closeUps.append(closeUp);
    }
    return closeUps;
}
