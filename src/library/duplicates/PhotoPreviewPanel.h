#pragma once

#include "library/duplicates/DuplicatePhotoImage.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class ElidedTextBlock;
class FilledActionButton;
class FullLibraryScanViewModel;
class ImageSourceService;
class QLabel;

// The preview at the top of the Duplicates side panel: the previewed photo, its name and
// place, "View & Edit" and the reveal button; without a photo, the invitation to tap one.
// A load for an earlier photo never replaces the image of the current one.
class PhotoPreviewPanel : public QWidget {
    Q_OBJECT
public:
    PhotoPreviewPanel(FullLibraryScanViewModel& engine, QWidget* parent = nullptr);
    ~PhotoPreviewPanel() override;

    // Shows another photo (or none) and the list the detail sheet may step through.
    void setPhoto(const std::optional<QString>& identifier, const QStringList& siblings);
    std::optional<QString> identifier() const { return m_identifier; }
    bool hasImage() const { return !m_image.image().isNull(); }
    QString nameText() const;
    QString locationText() const;
    FilledActionButton* viewButton() const { return m_view; }
    FilledActionButton* revealButton() const { return m_reveal; }

signals:
    void viewRequested(const QString& identifier, const QStringList& siblings);
    void revealRequested(const QString& identifier);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect previewRect() const;

    FullLibraryScanViewModel& m_engine;
    std::unique_ptr<ImageSourceService> m_images;
    std::optional<QString> m_identifier;
    QStringList m_siblings;
    DuplicatePhotoImage m_image;
    QWidget* m_empty;
    QWidget* m_details;
    ElidedTextBlock* m_name;
    ElidedTextBlock* m_location;
    FilledActionButton* m_view;
    FilledActionButton* m_reveal;
};
