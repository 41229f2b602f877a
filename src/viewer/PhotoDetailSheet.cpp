/*
 * Fills a fixed-size dialog edge to edge with a single viewer widget, whose close callback ends
 * the dialog through reject().
 */
#include "viewer/PhotoDetailSheet.h"

#include "viewer/PhotoViewerView.h"

#include <QVBoxLayout>

PhotoDetailSheet::PhotoDetailSheet(const ScreenEnvironment& environment, const QString& identifier,
                                   const QStringList& siblings, QWidget* parent)
    : SheetDialog(parent)
{
    setFixedSize(1000, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Closing through reject() also makes Escape and the window's close button one path.
    m_viewer = new PhotoViewerView(environment, siblings, identifier, [this] { reject(); }, {}, this);
    // The viewer is a child of the sheet, so Qt destroys it along with the sheet.
    layout->addWidget(m_viewer);
}

// Unpacks the target and delegates, so the viewer is set up in one place.
PhotoDetailSheet::PhotoDetailSheet(const ScreenEnvironment& environment, const PhotoDetailTarget& target,
                                   QWidget* parent)
    : PhotoDetailSheet(environment, target.id, target.siblings, parent)
{
}
