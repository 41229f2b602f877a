#pragma once

#include "similar/model/SimilarFacesViewModel.h"

#include <QImage>
#include <QWidget>

#include <optional>

class CellImageLoader;
class QLabel;
class SymbolLabel;
class TapArea;
class ThumbnailSquare;

// One ranked match of the similar-face grid: the photo as a square with its tick, its
// similarity, an info control and a remove control over the corners, and under it the
// position and file name. A recycled cell: the grid binds it to whichever result it shows,
// and it reports clicks with that result's identifier.
class SimilarFaceTile : public QWidget {
    Q_OBJECT
public:
    // The caption row under the square, with the gap above it.
    static constexpr int captionHeight = 18;
    static constexpr int thumbnailSide = 260;

    explicit SimilarFaceTile(QWidget* parent = nullptr);

    void bind(const SimilarFacesViewModel::Result& result, int rank, const QString& fileName, bool selected);
    // None leaves the placeholder.
    void setImage(const std::optional<QImage>& image);

    QString identifier() const { return m_identifier; }
    CellImageLoader& imageLoader() const { return *m_loader; }
    bool hasImage() const;
    bool isTicked() const;
    // For tests: the controls over the square.
    TapArea* checkBox() const { return m_checkBox; }
    TapArea* infoControl() const { return m_info; }
    TapArea* removeControl() const { return m_remove; }
    TapArea* square() const;
    QString badgeText() const;
    QString rankText() const;
    // The caption row under the square; its tooltip, the whole file name, covers all of it.
    QWidget* captionRow() const { return m_caption; }
    // The caption's file name, elided to the tile's width.
    QLabel* fileNameLabel() const { return m_fileName; }

signals:
    void openRequested(const QString& identifier);
    void toggleRequested(const QString& identifier);
    void removeRequested(const QString& identifier);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ThumbnailSquare* m_square;
    TapArea* m_checkBox;
    SymbolLabel* m_unticked;
    SymbolLabel* m_ticked;
    QLabel* m_badge;
    TapArea* m_info;
    TapArea* m_remove;
    QWidget* m_caption;
    QLabel* m_rank;
    QLabel* m_fileName;
    CellImageLoader* m_loader;
    QString m_identifier;
    QString m_fullFileName;
};
