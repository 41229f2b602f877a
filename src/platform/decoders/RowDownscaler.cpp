/*
 * Shrinks by area weighting in whole numbers, first across, then down. The constructor works out
 * once how each source column divides between two neighbouring result columns; addRow() folds a
 * row into result columns with those weights and adds it to the sums of one or two result rows. A
 * finished row is written only when a later source row starts beyond it, so result() has to write
 * the last one.
 */
#include "platform/decoders/RowDownscaler.h"

#include <algorithm>

RowDownscaler::RowDownscaler(QSize source, QSize target)
    : m_sourceWidth(source.width())
    , m_sourceHeight(source.height())
    , m_targetWidth(target.width())
    , m_targetHeight(target.height())
    , m_image(target, QImage::Format_ARGB32_Premultiplied)
{
    Q_ASSERT(!source.isEmpty() && !target.isEmpty());
    Q_ASSERT(target.width() <= source.width() && target.height() <= source.height());
    m_firstColumn.resize(size_t(m_sourceWidth));
    m_firstWeight.resize(size_t(m_sourceWidth));
    for (qint64 x = 0; x < m_sourceWidth; ++x) {
        // Source column x spans [x, x + 1) * target width in these units; result column c
        // spans [c, c + 1) * source width.
        const qint64 start = x * m_targetWidth;
        // With 5 columns shrunk to 2, column 2 starts at 4 and the boundary is 5: weight 1 goes to
        // result column 0, the remaining 1 to column 1.
        const qint64 column = start / m_sourceWidth;
        const qint64 boundary = (column + 1) * m_sourceWidth;
        m_firstColumn[size_t(x)] = int(column);
        m_firstWeight[size_t(x)] = quint32(std::min(start + m_targetWidth, boundary) - start);
    }
    // One spare column takes the zero-weight part of the last source column.
    m_across.resize(size_t(m_targetWidth + 1) * 4);
    m_current.assign(size_t(m_targetWidth) * 4, 0);
    m_next.assign(size_t(m_targetWidth) * 4, 0);
}

qint64 RowDownscaler::workingBytes(QSize source, QSize target)
{
    // Two table entries per source column, then three buffers of four 8-byte sums per result
    // column, each counted with the spare column.
    return qint64(source.width()) * (sizeof(int) + sizeof(quint32)) + qint64(target.width() + 1) * 4 * 3 * 8;
}

void RowDownscaler::addRow(const QRgb* row)
{
    if (m_rowsAdded >= m_sourceHeight || m_image.isNull())
        return;
    std::fill(m_across.begin(), m_across.end(), 0);
    const quint64 wholeWeight = quint64(m_targetWidth);
    quint64* across = m_across.data();
    for (qint64 x = 0; x < m_sourceWidth; ++x) {
        const QRgb pixel = row[x];
        quint64* first = across + size_t(m_firstColumn[size_t(x)]) * 4;
        const quint64 w0 = m_firstWeight[size_t(x)];
        const quint64 w1 = wholeWeight - w0;
        for (int channel = 0; channel < 4; ++channel) {
            // All four channels are averaged alike, which is right only because the pixels are
            // premultiplied.
            const quint64 value = (pixel >> (8 * channel)) & 0xFF;
            first[channel] += w0 * value;
            first[channel + 4] += w1 * value;
        }
    }
    // Source row y spans [y, y + 1) * target height; result row r spans [r, r + 1) * source height.
    const qint64 start = m_rowsAdded * m_targetHeight;
    const qint64 resultRow = start / m_sourceHeight;
    // The target is no taller than the source, so a row moves on by at most one result row.
    while (m_rowsDone < resultRow)
        emitRow();
    const qint64 boundary = (resultRow + 1) * m_sourceHeight;
    const quint64 w0 = quint64(std::min(start + m_targetHeight, boundary) - start);
    const quint64 w1 = quint64(m_targetHeight) - w0;
    const size_t values = size_t(m_targetWidth) * 4;
    for (size_t i = 0; i < values; ++i)
        m_current[i] += w0 * across[i];
    // Zero for the last source row, so nothing spills past the final result row.
    if (w1 > 0)
        for (size_t i = 0; i < values; ++i)
            m_next[i] += w1 * across[i];
    ++m_rowsAdded;
}

void RowDownscaler::emitRow()
{
    if (m_rowsDone >= m_targetHeight)
        return;
    // Every result pixel gathers source width x source height units of weight.
    const quint64 whole = quint64(m_sourceWidth) * quint64(m_sourceHeight);
    auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(m_rowsDone));
    for (qint64 column = 0; column < m_targetWidth; ++column) {
        const quint64* sums = m_current.data() + size_t(column) * 4;
        QRgb pixel = 0;
        // Adding half of the divisor rounds to nearest.
        for (int channel = 0; channel < 4; ++channel)
            pixel |= QRgb(std::min<quint64>((sums[channel] + whole / 2) / whole, 255)) << (8 * channel);
        out[column] = pixel;
    }
    // The share already gathered for the following row becomes the current sums.
    m_current.swap(m_next);
    std::fill(m_next.begin(), m_next.end(), 0);
    ++m_rowsDone;
}

QImage RowDownscaler::result()
{
    if (m_image.isNull())
        return {};
    // Source rows not yet added would count as transparent black here.
    while (m_rowsDone < m_targetHeight)
        emitRow();
    return m_image;
}
