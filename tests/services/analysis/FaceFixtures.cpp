/*
 * Loads a demo photo, downscaled, or null if downscaling gives nothing.
 */
#include "FaceFixtures.h"

#include "services/analysis/ImageAnalysis.h"

QImage demoPhoto(int number)
{
    const QImage image(demoPhotoPath(number));
    return downscaled(image, 1024).value_or(QImage());
}
