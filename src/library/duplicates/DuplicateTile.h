#pragma once

#include "library/duplicates/DuplicatePhotoImage.h"

#include <QAbstractButton>

class ImageSourceService;
class TapArea;

// One photo of a duplicate group: a square thumbnail, "Best" on the copy to keep, the
// removal mark and a reveal button. A click previews the photo and, when marking by hand,
// asks for the opposite mark; a click on the reveal button only reveals.
class DuplicateTile : public QAbstractButton {
    Q_OBJECT
public:
    struct State {
        QString identifier;
        bool isBest = false;
        bool isMarkedForRemoval = false;
        bool isInteractive = false;
        bool isPreviewed = false;
    };
    static constexpr int side = 64;

    explicit DuplicateTile(QWidget* parent = nullptr);
    // Shows another photo or state; the thumbnail is asked for again only for a new photo.
    void bind(const State& state, const ImageSourceService& images);
    const State& state() const { return m_state; }
    bool hasImage() const { return !m_image.image().isNull(); }
    TapArea* revealButton() const { return m_reveal; }

signals:
    void previewRequested(const QString& identifier);
    void toggleRequested(const QString& identifier, bool marked);
    void revealRequested(const QString& identifier);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void handleTap();

    State m_state;
    DuplicatePhotoImage m_image;
    TapArea* m_reveal;
};
