#pragma once

#include "services/images/ImageSourceService.h"
#include "ui/ScreenEnvironment.h"
#include "viewer/PhotoViewerState.h"

#include <QWidget>

#include <functional>

class GradientPill;
class CellImageLoader;
class PhotoInfoPanel;
class SymbolButton;
class ViewerPictureArea;
class ViewerThumbnailStrip;

// One photo of a list at a time, large, with view-only zoom, rotation and pan, stepping by
// buttons, the arrow keys and a strip of thumbnails, beside the photo's information panel.
// It follows the engine's renames and adopts a new list from its owner, keeping the same
// photo or its nearest neighbour. It never changes a file itself: deleting is the owner's.
class PhotoViewerView : public QWidget {
    Q_OBJECT
public:
    using CloseAction = std::function<void()>;
    using DeleteAction = std::function<void(const QString& identifier)>;

    // Without `onClose` the panel has no close button; without `onDelete` no "Delete Photo".
    PhotoViewerView(const ScreenEnvironment& environment, QStringList identifiers, QString initialIdentifier,
                    CloseAction onClose = {}, DeleteAction onDelete = {}, QWidget* parent = nullptr);

    // The owner's list changed (a photo was deleted, the list re-sorted); an empty one is ignored.
    void setIdentifiers(const QStringList& identifiers);

    const PhotoViewerState& state() const { return m_state; }
    const QString& current() const { return m_state.current(); }
    PhotoInfoPanel* infoPanel() const { return m_panel; }
    ViewerPictureArea* pictureArea() const { return m_picture; }
    ViewerThumbnailStrip* strip() const { return m_strip; }
    // The "3 / 12" pill over the picture.
    GradientPill* counter() const { return m_counter; }
    const QList<SymbolButton*>& toolButtons() const { return m_tools; }
    SymbolButton* previousButton() const { return m_previous; }
    SymbolButton* nextButton() const { return m_next; }

    void showPrevious();
    void showNext();
    void showPhoto(const QString& identifier);
    void zoomIn();
    void zoomOut();
    void rotate();
    void fitToWindow();
    void toggleZoom();

signals:
    // A load for the current photo ended and its result (maybe nothing) is shown.
    void pictureApplied(const QString& identifier, bool loaded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildViewingColumn();
    SymbolButton* makeOverlayButton(const QString& symbol, const QString& help, int side, qreal symbolSize);
    void layoutOverlays();
    void currentChanged();
    void refreshChrome();
    void applyView(bool animated);
    void loadCurrentImage();
    void loadStripPictures();
    void stepKey(bool forward);

    ScreenEnvironment m_environment;
    PhotoViewerState m_state;
    ImageSourceService m_images;

    ViewerPictureArea* m_picture = nullptr;
    // Applies a picture only while its photo is still current, and cancels what is not.
    CellImageLoader* m_pictureLoader = nullptr;
    GradientPill* m_counter = nullptr;
    QList<SymbolButton*> m_tools; // zoom out, zoom in, rotate, fit
    SymbolButton* m_previous = nullptr;
    SymbolButton* m_next = nullptr;
    ViewerThumbnailStrip* m_strip = nullptr;
    PhotoInfoPanel* m_panel = nullptr;
};
