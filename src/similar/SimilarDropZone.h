#pragma once

#include "ui/widgets/TapArea.h"

// Where the user drops the photo to search, or clicks to pick one: a dashed rounded panel
// that lights up in the accent colours while a drag carrying a local file hovers over it.
// Only the first dropped URL counts, and only when it names a local file.
class SimilarDropZone : public TapArea {
    Q_OBJECT
public:
    explicit SimilarDropZone(QWidget* parent = nullptr);

    bool isDropTargeted() const { return m_dropTargeted; }

signals:
    void fileDropped(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTargeted(bool targeted);
    bool m_dropTargeted = false;
};
