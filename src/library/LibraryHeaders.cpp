/*
 * Lays out and paints two pieces of the Library screen: a button naming the current source and a
 * header above each month. Both are built once with empty texts and filled later, the button
 * through show and the header through bind, so one widget can present different content over time.
 * A click on the header's toggle only emits a signal with the title; the expanded state comes in
 * from outside through bind.
 */
#include "library/LibraryHeaders.h"

#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/SymbolLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SourceMenuButton::SourceMenuButton(QWidget* parent)
    : TapArea(parent)
    , m_symbol(new SymbolLabel(QStringLiteral("folder"), 14, Palette::accent(), this))
    , m_text(makeTextLabel({}, Fonts::weighted(Fonts::callout(), QFont::DemiBold), Palette::textSecondary(), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(8);
    row->addWidget(m_symbol);
    row->addWidget(m_text);
    row->addWidget(new SymbolLabel(QStringLiteral("chevron.down"), 10, Palette::textMuted(), this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SourceMenuButton::show(const QString& symbol, const QString& text)
{
    if (symbol != m_symbol->symbol()) {
        auto* replacement = new SymbolLabel(symbol, 14, Palette::accent(), this);
        // The layout hands back the old widget's item, which is ours to delete.
        delete layout()->replaceWidget(m_symbol, replacement);
        // The swap only takes the old label out of the layout. It would remain a visible child of
        // the button until the button itself is destroyed.
        delete m_symbol;
        m_symbol = replacement;
    }
    m_text->setText(text);
    // With a Fixed size policy the button is exactly as large as its hint, so the surrounding
    // layout must be told that the hint changed.
    updateGeometry();
}

QString SourceMenuButton::text() const
{
    return m_text->text();
}

void SourceMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Palette::card());
    // A pen one unit wide is centred on its path. The half-unit inset keeps the whole border
    // inside the widget instead of cutting off its outer half.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

MonthHeader::MonthHeader(QWidget* parent)
    : QWidget(parent)
    , m_title(makeTextLabel({}, Fonts::bold(Fonts::subheadline()), Palette::textSecondary(), this))
    , m_count(makeTextLabel({}, Fonts::caption(), Palette::textMuted(), this))
    , m_toggle(new TapArea(this))
    , m_toggleText(makeTextLabel({}, Fonts::caption(), Palette::accent(), m_toggle))
{
    auto* toggleRow = new QHBoxLayout(m_toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->addWidget(m_toggleText);
    m_toggle->setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    // A little room on the right keeps the toggle off the scroll bar.
    row->setContentsMargins(0, spaceAbove, 4, spaceBelow);
    row->setSpacing(8);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    // The title is read at the click, so a header bound to another month since then reports the
    // month it shows now.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { emit toggleRequested(m_title->text()); });
}

int MonthHeader::preferredHeight()
{
    // Has to agree with the margins and the title font set in the constructor. A font height of 16
    // gives 14 + 16 + 10 = 40.
    return spaceAbove + QFontMetrics(Fonts::bold(Fonts::subheadline())).height() + spaceBelow;
}

void MonthHeader::bind(const QString& title, const QString& countText, bool hasToggle, bool expanded)
{
    m_title->setText(title);
    m_count->setText(countText);
    m_toggle->setVisible(hasToggle);
    m_toggleText->setText(expanded ? QStringLiteral("Show Less") : QStringLiteral("Show All"));
}

QString MonthHeader::title() const
{
    return m_title->text();
}

QString MonthHeader::toggleText() const
{
    // Asks about visibility relative to the header, so the answer is right even while the header
    // itself is not on screen.
    return m_toggle->isVisibleTo(this) ? m_toggleText->text() : QString();
}
