#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Scales a picture down as its rows arrive, top to bottom, each result pixel the average of
// the area it covers (as Qt's smooth scaling does when it shrinks). A decoder that feeds it
// rows holds one row of the full-size picture instead of all of it. Exact integer sums: no
// colour drifts however large the source.
class RowDownscaler {
public:
    // `target` no larger than `source` on either side; neither empty.
    RowDownscaler(QSize source, QSize target);

    // The next row of the source: source.width() pixels, ARGB32 premultiplied. Rows past
    // the last are ignored.
    void addRow(const QRgb* row);

    // The scaled picture, ARGB32 premultiplied, once every source row is added. Null when
    // its memory could not be had.
    QImage result();

    // The memory the scaler holds besides its result, for a decode's estimate.
    static qint64 workingBytes(QSize source, QSize target);

private:
    void emitRow();

    const qint64 m_sourceWidth;
    const qint64 m_sourceHeight;
    const qint64 m_targetWidth;
    const qint64 m_targetHeight;
    QImage m_image;
    // Per source column: the result column its left part falls in, and that part's width in
    // units of 1 / source width of a result pixel; the rest falls in the next column.
    std::vector<int> m_firstColumn;
    std::vector<quint32> m_firstWeight;
    std::vector<quint64> m_across;  // the row being added, summed into result columns
    std::vector<quint64> m_current; // the result row being filled
    std::vector<quint64> m_next;    // the one after, which a row that straddles both reaches
    qint64 m_rowsAdded = 0;
    int m_rowsDone = 0;
};
