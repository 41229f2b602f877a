#pragma once

#include "ui/ScreenEnvironment.h"
#include "ui/widgets/SheetDialog.h"
#include "viewer/PhotoDetailTarget.h"

class PhotoViewerView;

// The sheet in which screens open one photo: the photo viewer, 1000 x 560, on that photo,
// stepping through the screen's list, with the information panel and its close button (or
// Escape) dismissing it. It never offers to delete. Open it with open(); it deletes itself
// when closed. A rename made here reaches the screens through the engine's rename signal.
class PhotoDetailSheet : public SheetDialog {
    Q_OBJECT
public:
    PhotoDetailSheet(const ScreenEnvironment& environment, const QString& identifier, const QStringList& siblings,
                     QWidget* parent);
    PhotoDetailSheet(const ScreenEnvironment& environment, const PhotoDetailTarget& target, QWidget* parent);

    PhotoViewerView* viewer() const { return m_viewer; }

private:
    PhotoViewerView* m_viewer;
};
