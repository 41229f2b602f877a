#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The face-api package's demo photos (fetched by scripts/setup, never committed) and the
// optional labelled face set beside the checkout.
inline QString demoPhotoPath(int number)
{
    return QStringLiteral(TRELVANE_SOURCE_DIR "/.deps/_vladmandic_face-api/demo/sample%1.jpg").arg(number);
}

// A demo photo decoded at no more than 1024 pixels on its longer side, as a scan decodes it.
QImage demoPhoto(int number);

// Five faces of the demo photos cut tight and scaled to 150 x 150, each filling the frame
// as in a profile picture; the detector's pass over the whole picture finds none of them.
// Empty when the demo photos are missing.
QList<QImage> demoCloseUps();
