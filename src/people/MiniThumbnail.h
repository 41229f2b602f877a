#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class CellImageLoader;
class ImageSourceService;

// One small photo of a card's strip: a 22-point placeholder square with rounded corners and
// the photo over it once loaded. Clicks go to the card.
class MiniThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 22;
    explicit MiniThumbnail(QWidget* parent = nullptr);

    // Shows `identifier`, loaded at 50 x 50 unless it is already loading or shown.
    void showPhoto(const QString& identifier, const ImageSourceService& images);
    QString identifier() const;
    bool hasImage() const { return m_image.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CellImageLoader* m_loader;
    std::optional<QImage> m_image;
};
