#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class CellImageLoader;
class ImageSourceService;
struct PersonRecord;

// A person's face: a grey circle, the face image over it when loaded, and optionally a
// count badge on its bottom-right edge. Clicks pass through to the card or row under it.
class FaceCircle : public QWidget {
    Q_OBJECT
public:
    FaceCircle(int side, bool withBadge, QWidget* parent = nullptr);

    void setImage(std::optional<QImage> image);
    bool hasImage() const { return m_image.has_value(); }
    const std::optional<QImage>& image() const { return m_image; }
    void setBadgeText(const QString& text);
    // Loads the person's face through the cell's loader. Keyed by person and face photo, so
    // a recycled cell drops the last person's face at once.
    void showFace(CellImageLoader& loader, const ImageSourceService& images, const PersonRecord& person);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    bool m_withBadge;
    std::optional<QImage> m_image;
    QString m_badge;
};
