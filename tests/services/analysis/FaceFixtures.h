#pragma once

#include <QImage>
#include <QString>

// The face-api package's demo photos (fetched by scripts/setup, never committed) and the
// optional labelled face set beside the checkout.
inline QString demoPhotoPath(int number)
{
    return QStringLiteral(TRELVANE_SOURCE_DIR "/.deps/_vladmandic_face-api/demo/sample%1.jpg").arg(number);
}

// A demo photo decoded at no more than 1024 pixels on its longer side, as a scan decodes it.
QImage demoPhoto(int number);
