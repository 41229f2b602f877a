/*
 * Builds the query card's widgets once and from then on only rewrites them: refresh() pulls the
 * search, match, threshold and export state from the model into the labels, slider and bar. Input
 * travels the other way, with the slider and "Start Over" calling the model directly and a
 * thumbnail click passed on as browseRequested. Nothing here listens to the model, so a change
 * becomes visible only when the owner calls refresh(). The summary is a stack of three pages whose
 * fixed order refresh() and summaryText() both rely on.
 */
#include "similar/SimilarQueryPanel.h"

#include "platform/settings/StoredSettings.h"
#include "similar/PhotoSquarePainter.h"
#include "similar/SimilarFacesTexts.h"
#include "similar/model/SimilarFacesViewModel.h"
#include "ui/kit/ProgressBars.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Texts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/PageSlider.h"
#include "ui/widgets/TapArea.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int thumbnailSide = 56;
// The slider's ends are the limits of the stored setting, so dragging cannot leave the range that
// setting allows.
constexpr double lowestThreshold = StoredSettings::minimumSimilarityThreshold;
constexpr double highestThreshold = StoredSettings::maximumSimilarityThreshold;

// Styles a new label, or the one passed in, which lets the person's name use an ElidedLabel with
// the same setup. A label created here has no parent; it gets an owner when the layout it is added
// to belongs to a widget.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QLabel* l = nullptr)
{
    if (!l)
        l = new QLabel;
    l->setText(text);
    // Names and status texts come from the user and the files: never markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return l;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(44);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::border().name()));
    return line;
}

// The query photo filling a rounded square, or the square's fill while there is none.
class QueryThumbnail : public TapArea {
public:
    // Keeps a reference to the model, which must outlive the thumbnail. The picture is read at
    // paint time, so a plain update() is enough to show a new one.
    QueryThumbnail(const SimilarFacesViewModel& model, QWidget* parent) : TapArea(parent), m_model(model)
    {
        setFixedSize(thumbnailSide, thumbnailSide);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Inset by half a pixel so the one-pixel border, centred on its path, fills whole pixels:
        // a side of 56 gives a frame from 0.5 to 55.5 and a stroke from 0 to 56.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        paintPhotoSquare(painter, frame, m_model.queryThumbnail(), Palette::fieldBackground(), 10);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::border(), 1));
        // Drawn after the photo with the same frame and radius, so the border lies on top of the
        // photo's edge.
        painter.drawPath(Shapes::continuousRoundedRect(frame, 10));
    }

private:
    const SimilarFacesViewModel& m_model;
};

} // namespace

// Fields are initialised in the order the header declares them. The threshold and export blocks
// must stay declared before the slider and the bar, which take them as parents; otherwise those
// would receive an uninitialised pointer.
SimilarQueryPanel::SimilarQueryPanel(SimilarFacesViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_thumbnail(new QueryThumbnail(model, this))
    , m_summary(new QStackedWidget(this))
    , m_progressStatus(label({}, Fonts::caption(), Palette::textMuted()))
    , m_personName(label({}, Fonts::bold(Fonts::subheadline()), Palette::accent(), new ElidedLabel))
    , m_matchCount(label({}, Fonts::caption2(), Palette::textMuted()))
    , m_status(label({}, Fonts::caption(), Palette::textMuted()))
    , m_thresholdBlock(new QWidget(this))
    , m_thresholdTitle(label(QStringLiteral("Similarity Threshold"), Fonts::bold(Fonts::caption()),
                             Palette::textSecondary()))
    , m_percent(label({}, Fonts::bold(Fonts::caption()), Palette::accent()))
    , m_slider(new PageSlider(Qt::Horizontal, m_thresholdBlock))
    , m_exportBlock(new QWidget(this))
    , m_exportBar(new QProgressBar(m_exportBlock))
    , m_exportText(label({}, Fonts::caption2(), Palette::textMuted()))
    , m_startOver(new TapArea(this))
{
    // Summary: progress while searching, the matched person, or the failure.
    auto* searching = new QWidget;
    auto* searchingRow = new QHBoxLayout(searching);
    searchingRow->setContentsMargins(0, 0, 0, 0);
    searchingRow->setSpacing(8);
    searchingRow->addWidget(new Spinner(Spinner::Size::small));
    searchingRow->addWidget(m_progressStatus, 1);
    auto* matched = new QWidget;
    auto* matchedColumn = new QVBoxLayout(matched);
    matchedColumn->setContentsMargins(0, 0, 0, 0);
    matchedColumn->setSpacing(3);
    matchedColumn->addWidget(label(QStringLiteral("Group Name"), Fonts::caption2(), Palette::textMuted()));
    matchedColumn->addWidget(m_personName);
    matchedColumn->addWidget(m_matchCount);
    m_status->setWordWrap(true);
    // Page order matters: 0 is searching, 1 the match, 2 the status text. The pages are later
    // chosen and read by these numbers.
    m_summary->addWidget(searching);
    m_summary->addWidget(matched);
    m_summary->addWidget(m_status);
    m_summary->setMinimumWidth(150);

    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(m_thresholdTitle);
    thresholdRow->addStretch(1);
    thresholdRow->addWidget(m_percent);
    // Setting the range may pull the slider's initial 0 up to the minimum and emit valueChanged.
    // The model is connected only at the end of the constructor, so its threshold is not
    // overwritten here.
    m_slider->setRange(int(std::lround(lowestThreshold * sliderScale)), int(std::lround(highestThreshold * sliderScale)));
    // The fine scale keeps a dragged threshold continuous; keys and the wheel move by whole
    // percents (an arrow 1 %, a page 5 %).
    m_slider->setSingleStep(sliderScale / 100);
    m_slider->setPageStep(sliderScale * 5 / 100);
    auto* thresholdColumn = new QVBoxLayout(m_thresholdBlock);
    thresholdColumn->setContentsMargins(0, 0, 0, 0);
    thresholdColumn->setSpacing(6);
    thresholdColumn->addLayout(thresholdRow);
    thresholdColumn->addWidget(m_slider);
    // The remembered opacity starts at -1, which no real opacity equals, so this first call does
    // apply the colours.
    setThresholdOpacity(1.0);

    m_exportBlock->setFixedWidth(150);
    m_exportBar->setTextVisible(false);
    m_exportBar->setFixedHeight(6);
    auto* exportColumn = new QVBoxLayout(m_exportBlock);
    exportColumn->setContentsMargins(0, 0, 0, 0);
    exportColumn->setSpacing(4);
    // Bar and text kept together in the middle of the panel's height.
    exportColumn->addStretch(1);
    exportColumn->addWidget(m_exportBar);
    exportColumn->addWidget(m_exportText);
    exportColumn->addStretch(1);

    auto* startOverLayout = new QHBoxLayout(m_startOver);
    startOverLayout->setContentsMargins(14, 9, 14, 9);
    startOverLayout->addWidget(label(QStringLiteral("Start Over"), Fonts::bold(Fonts::caption()), Palette::textPrimary()));
    m_startOver->setStyleSheet(QStringLiteral("TapArea { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(Palette::fieldBackground().name(), Palette::border().name()));
    // A custom widget may otherwise ignore the background and border given in its style sheet.
    m_startOver->setAttribute(Qt::WA_StyledBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(20);
    row->addWidget(m_thumbnail);
    row->addWidget(divider());
    row->addWidget(m_summary);
    row->addWidget(divider());
    // The only stretching item in the row: it takes the spare width, including the export block's
    // 150 pixels while that block is hidden.
    row->addWidget(m_thresholdBlock, 1);
    row->addWidget(m_exportBlock);
    row->addWidget(m_startOver);

    connect(m_thumbnail, &QAbstractButton::clicked, this, &SimilarQueryPanel::browseRequested);
    connect(m_startOver, &QAbstractButton::clicked, this, [this] { m_model.reset(); });
    // Fires for drags, keys and the wheel alike. A slider value of 6543 becomes a threshold of
    // 0.6543.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_model.setSimilarityThreshold(double(value) / sliderScale); });
}

// Safe to repeat, as it only overwrites what is shown. A running search comes first, so its
// progress is shown even if the model still holds a matched name; without a search or a name, the
// status text explains why.
void SimilarQueryPanel::refresh(qsizetype shown, qsizetype all)
{
    m_thumbnail->update();
    if (m_model.isSearching()) {
        m_progressStatus->setText(m_model.statusText());
        m_summary->setCurrentIndex(0);
    } else if (const auto& name = m_model.matchedPersonName()) {
        m_personName->setText(*name);
        m_matchCount->setText(SimilarFacesTexts::matchSummaryCount(shown, all));
        m_summary->setCurrentIndex(1);
    } else {
        m_status->setText(m_model.statusText());
        m_summary->setCurrentIndex(2);
    }

    // Judged by the name alone, not by the page on show: the threshold can be moved exactly while
    // the model holds a match.
    const bool matched = m_model.matchedPersonName().has_value();
    m_thresholdBlock->setEnabled(matched);
    setThresholdOpacity(matched ? 1.0 : 0.4);
    // The leading colons are needed because the member percentText() would hide the free function
    // of the same name.
    m_percent->setText(::percentText(m_model.similarityThreshold()));
    {
        // Showing the model's value is not a move of the slider.
        const QSignalBlocker quiet(m_slider);
        // Rounded, so a product a hair below a whole step does not drop to the step under it. With
        // signals on, a finer threshold would be written back coarser: 0.65432 shows as 6543 and
        // would return as 0.6543.
        m_slider->setValue(int(std::lround(m_model.similarityThreshold() * sliderScale)));
    }

    m_exportBlock->setVisible(m_model.isExporting());
    const auto progress = m_model.exportProgress();
    // A total of 0 is drawn as 1, so the bar never divides by zero.
    const int maximum = std::max(progress.total, 1);
    // The done count is clamped as well: 12 of 10 draws a full bar, and 0 of 0 an empty one. The
    // text below gets the unclamped numbers.
    ProgressBars::showLater(*m_exportBar, maximum, std::clamp(progress.done, 0, maximum));
    m_exportText->setText(SimilarFacesTexts::exportProgress(progress));
}

// Recolours the title, the percentage and the slider. Calls with the opacity already in use return
// early, so frequent refreshes do not set style sheets again.
void SimilarQueryPanel::setThresholdOpacity(qreal opacity)
{
    // Drawn in faded colours rather than through an opacity effect: the card under the panel
    // is an effect already, and an effect inside another one is drawn out of place.
    if (m_thresholdOpacity == opacity)
        return;
    m_thresholdOpacity = opacity;
    // The name must carry the alpha channel; the default format of QColor::name() leaves it out
    // and the text would stay fully opaque.
    const auto colour = [opacity](const QColor& color) {
        return Palette::withOpacity(color, opacity).name(QColor::HexArgb);
    };
    m_thresholdTitle->setStyleSheet(QStringLiteral("color: %1;").arg(colour(Palette::textSecondary())));
    m_percent->setStyleSheet(QStringLiteral("color: %1;").arg(colour(Palette::accent())));
    // Tinted through the palette like the settings' slider, so the style keeps drawing it.
    QPalette tint = m_slider->palette();
    // Starts from a copy of the slider's own palette, so the other colour roles stay as they are.
    tint.setColor(QPalette::Highlight, Palette::withOpacity(Palette::accent(), opacity));
    m_slider->setPalette(tint);
}

QString SimilarQueryPanel::percentText() const
{
    return m_percent->text();
}

// Reads only the page on show, so text left over on a hidden page is not reported. Before the
// first refresh that is page 0, with an empty text.
QString SimilarQueryPanel::summaryText() const
{
    switch (m_summary->currentIndex()) {
    case 0:
        return m_progressStatus->text();
    case 1:
        return m_personName->text() + QLatin1Char('\n') + m_matchCount->text();
    default:
        return m_status->text();
    }
}
