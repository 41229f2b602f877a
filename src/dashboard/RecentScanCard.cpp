/*
 * Lays out the card once and later only changes what its widgets show. showFigures takes strings
 * that are already formatted and copies them into the labels and the ring, so no counting or
 * number formatting happens here. The text getters read the widgets back, which makes them report
 * what is drawn and not what was last passed in. The constructor and showFigures depend on each
 * other through the order of the four figures.
 */
#include "dashboard/RecentScanCard.h"

#include "dashboard/CardFooterButton.h"
#include "dashboard/DashboardFigures.h"
#include "dashboard/DashboardText.h"
#include "dashboard/ScanRing.h"
#include "ui/kit/SystemColors.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/PillButton.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RecentScanCard::RecentScanCard(QWidget* parent)
    : DashboardCard(parent)
    , m_status(new PillButton({}, this))
    , m_date(dashboardText({}, Fonts::caption(), Palette::textMuted(), this))
    , m_skipped(new QLabel(this))
    , m_ring(new ScanRing(this))
    , m_viewResults(new CardFooterButton(QStringLiteral("View Scan Results"), QStringLiteral("arrow.right"),
                                         CardFooterButton::SymbolSide::trailing, this))
{
    // The status pill is a label, not a control.
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignoring the mouse does not stop the Tab key, so keyboard focus has to be turned off
    // separately.
    m_status->setFocusPolicy(Qt::NoFocus);
    m_status->unsetCursor();
    m_status->setFont(Fonts::system(10, QFont::Bold));
    m_status->setPadding(QMargins(8, 4, 8, 4));
    // The pill stays hidden until showFigures reports a status other than none.
    m_status->hide();

    auto* header = new QHBoxLayout;
    header->addWidget(dashboardText(QStringLiteral("Recent Scan"), Fonts::headline(), Palette::textSecondary(), this));
    header->addStretch();
    header->addWidget(m_status);
    column()->addLayout(header);
    column()->addWidget(m_date);
    m_skipped->setTextFormat(Qt::PlainText);
    m_skipped->setWordWrap(true);
    m_skipped->setFont(Fonts::caption());
    QPalette skippedColours = m_skipped->palette();
    skippedColours.setColor(QPalette::WindowText, Palette::warning());
    m_skipped->setPalette(skippedColours);
    // A hidden widget takes no room in the layout, so the card has no gap here while there is no
    // note.
    m_skipped->hide();
    column()->addWidget(m_skipped);

    auto* progress = new QHBoxLayout;
    progress->setSpacing(12);
    progress->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(6);
    // The order is a contract with showFigures, which fills the value labels by position. Moving
    // an entry here without moving its string there would put a number over the wrong caption.
    const struct {
        const char* symbol;
        QColor tint;
        const char* label;
    } stats[] = {
        {"photo", SystemColors::gray(), "Photos Scanned"},
        {"person.2", SystemColors::blue(), "Faces Detected"},
        {"person.crop.circle", SystemColors::teal(), "People Found"},
        {"square.on.square", SystemColors::purple(), "Duplicate Groups"},
    };
    for (const auto& stat : stats) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* icon = new SymbolLabel(QString::fromLatin1(stat.symbol), 11, stat.tint, this);
        // The symbols differ in width, and a fixed column keeps the texts of the four rows
        // aligned.
        icon->setFixedWidth(14);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* value = dashboardText({}, Fonts::system(13, QFont::Bold), Palette::textSecondary(), this, 0.8);
        texts->addWidget(value);
        texts->addWidget(dashboardText(QString::fromLatin1(stat.label), Fonts::system(9), Palette::textMuted(), this, 0.8));
        row->addLayout(texts, 1);
        figures->addLayout(row);
        // Only the value label is remembered, since the caption below it does not change after
        // construction.
        m_values.append(value);
    }
    progress->addLayout(figures, 1);
    column()->addLayout(progress);
    column()->addSpacing(4);
    // The stretch takes up spare height and so keeps the button at the foot of the card.
    column()->addStretch(1);
    column()->addWidget(m_viewResults);
    connect(m_viewResults, &QAbstractButton::clicked, this, &RecentScanCard::viewResultsRequested);
}

// Can be called repeatedly, with each call replacing the texts of the one before. With status none
// the pill is only hidden and keeps its old word, which is why statusText checks for hiding first.
void RecentScanCard::showFigures(const DashboardFigures& figures)
{
    using Status = DashboardFigures::ScanStatus;
    m_status->setVisible(figures.status != Status::none);
    if (figures.status != Status::none) {
        const bool scanning = figures.status == Status::scanning;
        const QColor colour = scanning ? Palette::warning() : Palette::success();
        m_status->setText(scanning ? QStringLiteral("Scanning") : QStringLiteral("Completed"));
        // The fill is the text colour at 15 percent opacity, so pill and word change colour
        // together.
        m_status->setFill(Palette::withOpacity(colour, 0.15));
        m_status->setTextColor(colour);
        // "Scanning" and "Completed" differ in width, so the layout is told to ask for the pill's
        // size again.
        m_status->updateGeometry();
    }
    m_date->setText(figures.dateLine);
    m_skipped->setText(figures.skippedNote);
    m_skipped->setVisible(!figures.skippedNote.isEmpty());
    m_ring->setProgress(figures.ringArcEnd, figures.ringPercent);
    // Same order as the rows built in the constructor. The loop below runs over the labels and
    // indexes this list, so it must hold at least as many strings as there are labels.
    const QStringList values{figures.photosIndexed, figures.facesDetected, figures.peopleCount, figures.duplicateGroups};
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(values[i]);
}

QString RecentScanCard::statusText() const
{
    // isHidden looks at the pill's own state. isVisible would also be false while the card or its
    // window is not on screen, and the text would then wrongly come back empty.
    return m_status->isHidden() ? QString() : m_status->text();
}

QString RecentScanCard::dateLine() const
{
    return m_date->text();
}

QString RecentScanCard::skippedNote() const
{
    return m_skipped->isHidden() ? QString() : m_skipped->text();
}

QStringList RecentScanCard::figureValues() const
{
    QStringList shown;
    for (const FitLabel* value : m_values)
        shown << value->text();
    return shown;
}
