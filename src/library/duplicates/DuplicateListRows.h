#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The group list laid out as rows for the virtualised list: each group's card is a header
// row followed by one row per line of tiles, so an expanded group of thousands of photos
// makes widgets only for the lines on screen. Plain arithmetic, no widgets.
class DuplicateListRows {
public:
    static constexpr int previewCap = 8;
    static constexpr int tilesPerRow = 6;
    static constexpr int tileSize = 64;
    static constexpr int tileSpacing = 10;
    static constexpr int cardPadding = 12;
    static constexpr int headerHeight = 20;
    static constexpr int headerSpacing = 16;
    static constexpr int groupSpacing = 12;

    struct Entry {
        int group = 0;
        int line = -1; // -1 for the header
        bool isHeader() const { return line < 0; }
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // `counts` holds the photo count of each group in list order; `expanded` the groups shown whole.
    void rebuild(const QList<int>& counts, const QList<bool>& expanded);

    int rowCount() const { return int(m_entries.size()); }
    Entry entry(int row) const { return m_entries.at(row); }
    int height(int row) const;
    // The row of a group's header.
    int headerRow(int group) const { return m_headerRows.at(group); }
    // The photo positions in the group that a line shows.
    static std::pair<int, int> lineSpan(int line, int shownCount);
    static int shownCount(int photoCount, bool expanded);

private:
    QList<Entry> m_entries;
    QList<int> m_headerRows;
    QList<int> m_lineCounts;
};
