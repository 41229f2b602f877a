/*
 * Builds one row for one fixed state: the tick symbol, its tint and the background all follow the
 * flag given to the constructor, and nothing here changes them later. The icon tile and both texts
 * let the mouse through, so clicks on them reach the row, while the optional delete button reports
 * through a signal of its own.
 */
#include "ui/scan/SelectableSourceRow.h"

#include "ui/scan/TextLabel.h"
#include "ui/scan/TrashButton.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString checkSymbol(bool checked)
{
    return checked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
}

QColor checkTint(bool checked)
{
    return checked ? Palette::accent() : Palette::textFaint();
}

// The icon fitted within 18 × 18, centred on a 32 × 32 rounded accent-soft tile.
class IconTile : public QWidget {
public:
    IconTile(const QPixmap& icon, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
    {
        setFixedSize(32, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillPath(Shapes::continuousRoundedRect(rect(), 8), Palette::accentSoft());
        // Without a picture the tile stays as a plain coloured square, so the texts of all rows
        // still line up.
        if (m_icon.isNull())
            return;
        // Fitting uses the logical size, so a high-density picture is not drawn too large. A
        // logical 36 × 18 becomes 18 × 9 and lands at x = 7, y = 11.5.
        const QSizeF logical = m_icon.deviceIndependentSize().scaled(QSizeF(18, 18), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), logical);
        // The source rectangle counts the pixmap's own pixels, unlike the target, which is in
        // logical units.
        painter.drawPixmap(target, m_icon, QRectF(m_icon.rect()));
    }

private:
    QPixmap m_icon;
};

} // namespace

SelectableSourceRow::SelectableSourceRow(const QPixmap& icon, const QString& name, const QString& detail,
                                         bool isChecked, bool deletable, QWidget* parent)
    : TapArea(parent)
    , m_checked(isChecked)
    , m_name(makeTextLabel(name, Fonts::subheadline(), Palette::textSecondary(), this))
    , m_detail(makeTextLabel(detail, Fonts::caption2(), Palette::textMuted(), this))
{
    // Clicks anywhere on the row are the row's.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(name);
    // A click must not flip a state inside the button, since the tick shown is fixed until the
    // owner builds a new row.
    setCheckable(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(checkSymbol(isChecked), 18, checkTint(isChecked), this));
    row->addWidget(new IconTile(icon, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // One line: a long name is cut at the row's end rather than wrapped.
    m_name->setMinimumWidth(1);
    // Ignored drops the label's own width wish, so a long name cannot widen the row; the column's
    // stretch of 1 gives it the width left over.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    if (deletable) {
        m_delete = new TrashButton(this);
        connect(m_delete, &QAbstractButton::clicked, this, &SelectableSourceRow::deleteRequested);
        row->addWidget(m_delete);
    }
}

// The label keeps the full text, so this is the whole name even where the row shows it cut.
QString SelectableSourceRow::name() const
{
    return m_name->text();
}

QString SelectableSourceRow::detail() const
{
    return m_detail->text();
}

void SelectableSourceRow::paintEvent(QPaintEvent*)
{
    if (!m_checked)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::continuousRoundedRect(rect(), 10), Palette::accentSofter());
}
