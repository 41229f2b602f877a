#pragma once

#include <QString>
#include <QStringList>

// What a screen asks the detail sheet to show: the photo clicked (also the target's
// identity) and the list, in the screen's order, to step through.
struct PhotoDetailTarget {
    QString id;
    QStringList siblings;

    friend bool operator==(const PhotoDetailTarget&, const PhotoDetailTarget&) = default;
};
