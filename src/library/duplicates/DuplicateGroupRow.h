#pragma once

#include "library/duplicates/DuplicateTile.h"

#include <QList>
#include <QWidget>

class ImageSourceService;
class QLabel;
class TapArea;
class SelectAllBox;

// One row of a group's card in the virtualised list: either the card's header (the photo
// count, "Show All"/"Show Less" for large groups, the select-all box when marking by hand)
// or one line of its tiles. Each row paints its part of the card, so the rows of one group
// read as one rounded card.
class DuplicateGroupRow : public QWidget {
    Q_OBJECT
public:
    struct Header {
        QString groupId;
        qsizetype photoCount = 0;
        bool canExpand = false;
        bool isExpanded = false;
        bool showsSelectAll = false;
        bool allMarked = false;
        bool closesCard = false;
    };
    struct Line {
        QString groupId;
        QList<DuplicateTile::State> tiles;
        bool closesCard = false;
    };

    explicit DuplicateGroupRow(QWidget* parent = nullptr);
    void showHeader(const Header& header);
    void showLine(const Line& line, const ImageSourceService& images);

    bool isHeader() const { return m_isHeader; }
    QString groupId() const { return m_groupId; }
    QString countText() const;
    // The visible "Show All"/"Show Less" text, or empty when there is none.
    QString expandText() const;
    TapArea* expandButton() const { return m_expand; }
    QAbstractButton* selectAllBox() const;
    QList<DuplicateTile*> visibleTiles() const;

signals:
    void expandToggled(const QString& groupId);
    void selectAllRequested(const QString& groupId);
    void toggleRequested(const QString& groupId, const QString& identifier, bool marked);
    void previewRequested(const QString& identifier);
    void revealRequested(const QString& identifier);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHeader();

    bool m_isHeader = true;
    bool m_closesCard = false;
    QString m_groupId;
    QLabel* m_count;
    TapArea* m_expand;
    QLabel* m_expandLabel;
    SelectAllBox* m_selectAll;
    QList<DuplicateTile*> m_tiles;
};
