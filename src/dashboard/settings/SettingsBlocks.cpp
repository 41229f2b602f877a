/*
 * Builds the pieces the settings page is put together from: its colours, the white card, section
 * headers, tinted icon boxes, pills and switch rows. The make functions return new widgets that
 * belong to the parent passed in, and placing them in a layout is left to the caller. The label
 * colours and the accent feed the header and the switch rows, and SwitchRow takes its icon from
 * makeIconBox, so a change to one of these shows in the others.
 */
#include "dashboard/settings/SettingsBlocks.h"

#include "ui/kit/SwitchToggle.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedChromeEffect.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/PillButton.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace SettingsStyle {

QColor accent()
{
    return QColor::fromRgbF(0.4f, 0.36f, 0.98f);
}

QColor pageBackground()
{
    return QColor::fromRgbF(0.96f, 0.96f, 0.98f);
}

QColor primaryLabel()
{
    // Black at 217/255, about 85 %, so a tinted background shows through slightly.
    return QColor(0, 0, 0, 217);
}

QColor secondaryLabel()
{
    // Black at 128/255, about half strength.
    return QColor(0, 0, 0, 128);
}

} // namespace SettingsStyle

SettingsCard::SettingsCard(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    // The widget takes ownership of the effect and holds one at a time: setting another graphics
    // effect on a card deletes this one, and the white background, outline and shadow go with it.
    setGraphicsEffect(new RoundedChromeEffect(12, Qt::white, QColor(0, 0, 0, 5),
                                              {ShadowStyle{QColor(0, 0, 0, 8), 6, QPointF(0, 2)}}, this));
    m_column->setContentsMargins(14, 14, 14, 14);
}

namespace {

// A filled rounded rectangle of a fixed size.
class RoundedSwatch : public QWidget {
public:
    RoundedSwatch(const QColor& color, qreal radius, QSize size, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
        , m_radius(radius)
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fills just the rounded shape; the corners outside it are left unpainted and show
        // whatever lies behind.
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), m_radius), m_color);
    }

private:
    QColor m_color;
    qreal m_radius;
};

} // namespace

QWidget* makeSectionHeader(const QString& title, const QColor& color, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The radius 1.5 is half the bar's width of 3, which rounds its ends fully.
    row->addWidget(new RoundedSwatch(color, 1.5, QSize(3, 12), header));
    row->addWidget(makeTextLabel(title, Fonts::system(13, QFont::Bold), SettingsStyle::primaryLabel(), header));
    row->addStretch();
    return header;
}

QWidget* makeIconBox(const QString& symbol, const QColor& color, QWidget* parent)
{
    // The swatch is both background and container: the layout set on it centres the symbol over
    // the painted square.
    auto* box = new RoundedSwatch(Palette::withOpacity(color, 0.1), 8, QSize(32, 32), parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbol, 12, color, box), 0, Qt::AlignCenter);
    return box;
}

PillButton* makeSettingsPill(const QString& title, const QColor& color, QWidget* parent)
{
    auto* pill = new PillButton(title, parent);
    pill->setFont(Fonts::system(10, QFont::Bold));
    pill->setPadding(QMargins(8, 4, 8, 4));
    pill->setFill(Palette::withOpacity(color, 0.1));
    pill->setTextColor(color);
    return pill;
}

SwitchRow::SwitchRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_toggle(new SwitchToggle(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(makeIconBox(symbol, SettingsStyle::accent(), this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeTextLabel(title, Fonts::system(12, QFont::Bold), SettingsStyle::primaryLabel(), this));
    auto* detail = makeTextLabel(subtitle, Fonts::system(11), SettingsStyle::secondaryLabel(), this);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    // The stretch gives the texts all spare width, which keeps the switch at the right edge and
    // leaves the subtitle room to wrap.
    row->addLayout(texts, 1);
    m_toggle->setTint(SettingsStyle::accent());
    // Both sides of the size hint are scaled by 0.9 and rounded to whole pixels, then fixed so the
    // layout cannot stretch the switch.
    m_toggle->setFixedSize(m_toggle->sizeHint() * 0.9);
    // The title is a separate label, so the switch needs the name itself for screen readers.
    m_toggle->setAccessibleName(title);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
}
