/*
 * Builds the settings page as one scrolling column of four sections and ties each control to its
 * stored setting. The constructor runs the make functions, which create the widgets and fill the
 * member pointers, then connects the engine's signal and writes the folder count and export path
 * into labels that must exist by then. Switches and the slider take their stored values before
 * their handlers are connected. Folder choice, switching notifications on and the reset run as
 * coroutines that hand the work to SettingsActions; those that touch widgets after waiting first
 * check through a QPointer that the page still exists.
 */
#include "dashboard/settings/SettingsView.h"

#include "dashboard/ManageSourcesView.h"
#include "dashboard/settings/SettingsActions.h"
#include "dashboard/settings/SettingsBlocks.h"
#include "dashboard/settings/SettingsRules.h"
#include "platform/settings/StoredSettings.h"
#include "engine/FullLibraryScanViewModel.h"
#include "platform/desktop/Presenter.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "ui/kit/ElidedTextBlock.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/kit/SystemColors.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/PageSlider.h"
#include "ui/widgets/PillButton.h"
#include "ui/widgets/SymbolLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

using namespace SettingsStyle;

// Gives back the same label, so wrapping can be switched on inside an addWidget call.
QLabel* wrapped(QLabel* label)
{
    label->setWordWrap(true);
    return label;
}

QWidget* section(const QString& title, const QColor& color, QWidget* content, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeSectionHeader(title, color, block));
    // The content arrives as a child of the page; adding it to this layout makes it a child of the
    // block.
    column->addWidget(content);
    return block;
}

// A tile of the first section: icon, title with a chevron, subtitle, and an information
// line with a pill at the foot.
SettingsCard* tile(const QString& symbol, const QString& title, const QString& subtitle, QWidget* infoSymbol,
                   QWidget* info, PillButton* pill, QWidget* parent)
{
    // The caller makes infoSymbol, info and pill under another parent. They become children of
    // this card once the bottom line is added to its column.
    auto* card = new SettingsCard(parent);
    card->column()->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(makeIconBox(symbol, accent(), card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(makeTextLabel(title, Fonts::system(12, QFont::Bold), primaryLabel(), card));
    titleLine->addStretch();
    titleLine->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), 10, secondaryLabel(), card));
    texts->addLayout(titleLine);
    texts->addWidget(wrapped(makeTextLabel(subtitle, Fonts::system(11), secondaryLabel(), card)));
    top->addLayout(texts, 1);
    card->column()->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(infoSymbol);
    // The stretch gives the information text the spare width and pushes the pill to the right
    // edge.
    bottom->addWidget(info, 1);
    bottom->addWidget(pill);
    card->column()->addLayout(bottom);
    return card;
}

} // namespace

// The callback handed to m_refresh writes to m_folderCount, which is still null at this point. It
// is set by makeSourcesRow, and the signal that schedules the refresh is connected only after
// that.
SettingsView::SettingsView(const ScreenEnvironment& environment, QWidget* parent)
    : QScrollArea(parent)
    , m_environment(environment)
    , m_refresh(this, &environment.engine, [this] { showFolderCount(); })
{
    setObjectName(QStringLiteral("screen-settings"));
    setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, and with the horizontal bar off the content has to
    // wrap or elide to fit; only the height scrolls.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, pageBackground());
    page->setPalette(pal);
    // The viewport gets the same colour, so no other shade shows where the page does not cover it.
    viewport()->setPalette(pal);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(makeTextLabel(QStringLiteral("Settings"), Fonts::system(22, QFont::Bold), primaryLabel(), page));
    header->addWidget(makeTextLabel(QStringLiteral("Configure how Trelvane scans, organizes, and stores your data."),
                                    Fonts::system(12), secondaryLabel(), page));
    column->addLayout(header);
    // These four calls also set the member pointers, so they must come before showFolderCount and
    // showExportPath, which use them unchecked.
    column->addWidget(section(QStringLiteral("Scan & Sources"), accent(), makeSourcesRow(page), page));
    column->addWidget(section(QStringLiteral("Scanning Options"), accent(), makeScanningCard(page), page));
    column->addWidget(section(QStringLiteral("Results & Behavior"), accent(), makeResultsCard(page), page));
    column->addWidget(section(QStringLiteral("Danger Zone"), SystemColors::red(), makeDangerCard(page), page));
    // Takes up spare height in a tall window, so the sections stay together at the top.
    column->addStretch(1);
    setWidget(page);

    // With this page as the context object, the connection ends when the page is destroyed.
    connect(&m_environment.engine, &FullLibraryScanViewModel::folderSourcesChanged, this,
            [this] { m_refresh.schedule(); });
    // The signal reports later changes only, so the first count has to be written here.
    showFolderCount();
    showExportPath(SettingsRules::exportLocationPath(m_environment.settings));
}

QWidget* SettingsView::makeSourcesRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    // One fixed height for the row keeps both tiles equally tall whatever their texts need.
    row->setFixedHeight(105);
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(12);

    // Starts empty; the constructor fills it through showFolderCount once the page is built.
    m_folderCount = makeTextLabel({}, Fonts::system(10), secondaryLabel(), row);
    m_manage = makeSettingsPill(QStringLiteral("Manage Sources \u203A"), accent(), row);
    connect(m_manage, &QAbstractButton::clicked, this, &SettingsView::openManageSources);
    tiles->addWidget(tile(QStringLiteral("folder"), QStringLiteral("Scan Sources"),
                          QStringLiteral("Choose the folders and libraries\nTrelvane will scan."),
                          new SymbolLabel(QStringLiteral("folder"), 10, secondaryLabel(), row), m_folderCount, m_manage,
                          row),
                     1);

    m_exportPath = new ElidedTextBlock(row);
    // Paths can be long; a single line keeps the tile within the row's fixed height.
    m_exportPath->setMaximumLines(1);
    m_exportPath->setFont(Fonts::system(10));
    m_exportPath->setColor(secondaryLabel());
    m_choose = makeSettingsPill(QStringLiteral("Choose..."), accent(), row);
    // The lambda only starts the coroutine. chooseExportFolder is a member function, so its frame
    // holds the page pointer itself and does not depend on the lambda's capture after it suspends.
    connect(m_choose, &QAbstractButton::clicked, this, [this] { chooseExportFolder(); });
    tiles->addWidget(tile(QStringLiteral("square.and.arrow.up"), QStringLiteral("Export Options"),
                          QStringLiteral("Choose where and how scan results\nare exported."),
                          new SymbolLabel(QStringLiteral("square.and.arrow.up.on.square"), 10, secondaryLabel(), row),
                          m_exportPath, m_choose, row),
                     1);
    return row;
}

QWidget* SettingsView::makeScanningCard(QWidget* parent)
{
    auto* card = new SettingsCard(parent);
    auto* row = new QHBoxLayout;
    // No spacing here: the gap on each side of the divider comes from the 12-pixel inner margin
    // set on the switch row next to it.
    row->setSpacing(0);
    auto* autoScan = new SwitchRow(QStringLiteral("paperplane.fill"), QStringLiteral("Automatic Scan on Launch"),
                                   QStringLiteral("Automatically start scanning your\nselected sources when the app opens."),
                                   card);
    autoScan->setContentsMargins(0, 0, 12, 0);
    m_autoScan = autoScan->toggle();
    // Set before the handler below is connected, so showing the stored value does not write it
    // back.
    m_autoScan->setOn(StoredSettings::autoScanOnLaunch(m_environment.settings));
    connect(m_autoScan, &SwitchToggle::toggleRequested, this, [this](bool wanted) {
        StoredSettings::setAutoScanOnLaunch(m_environment.settings, wanted);
        // The switch only reports what the user wants; without this call it would stay in its old
        // position although the setting had changed.
        m_autoScan->setOn(wanted);
    });
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(28);
    divider->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 25);"));
    auto* notify = new SwitchRow(QStringLiteral("bell.fill"), QStringLiteral("Scan Completion Notification"),
                                 QStringLiteral("Get notified with a system alert\nwhen the scan completes."), card);
    notify->setContentsMargins(12, 0, 0, 0);
    m_notify = notify->toggle();
    m_notify->setOn(StoredSettings::notifyOnScanComplete(m_environment.settings));
    // Unlike the automatic scan switch, this one may have to wait for the desktop's answer, so
    // moving it is left to switchNotifications.
    connect(m_notify, &SwitchToggle::toggleRequested, this, [this](bool wanted) { switchNotifications(wanted); });
    row->addWidget(autoScan, 1);
    row->addWidget(divider);
    row->addWidget(notify, 1);
    card->column()->addLayout(row);
    return card;
}

QWidget* SettingsView::makeResultsCard(QWidget* parent)
{
    auto* card = new SettingsCard(parent);
    card->column()->setSpacing(12);
    auto* keepBest = new SwitchRow(QStringLiteral("star"), QStringLiteral("Keep Best Automatically"),
                                   QStringLiteral("Automatically keep the best photos and move others to duplicates."),
                                   card);
    m_keepBest = keepBest->toggle();
    m_keepBest->setOn(StoredSettings::defaultKeepBestAutomatically(m_environment.settings));
    // Same pattern as the automatic scan switch: store the wish, then move the switch to match.
    connect(m_keepBest, &SwitchToggle::toggleRequested, this, [this](bool wanted) {
        StoredSettings::setDefaultKeepBestAutomatically(m_environment.settings, wanted);
        m_keepBest->setOn(wanted);
    });
    card->column()->addWidget(keepBest);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 25);"));
    card->column()->addWidget(divider);

    auto* block = new QVBoxLayout;
    block->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeTextLabel(QStringLiteral("Similarity Match Sensitivity"), Fonts::system(12, QFont::Bold),
                                   primaryLabel(), card));
    texts->addWidget(wrapped(makeTextLabel(
        QStringLiteral("Control how closely faces must match to appear in Similar Faces results."), Fonts::system(11),
        secondaryLabel(), card)));
    block->addLayout(texts);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(16);
    auto* sliderColumn = new QVBoxLayout;
    sliderColumn->setSpacing(4);
    m_slider = new PageSlider(Qt::Horizontal, card);
    // The slider holds whole thousandths, so a threshold of 0.8 is position 800. Rounding matters
    // because a product that lands just under a whole number would lose a step if it were simply
    // cut.
    m_slider->setRange(int(std::lround(SettingsRules::minimumSimilarityThreshold * sliderSteps)),
                       int(std::lround(SettingsRules::maximumSimilarityThreshold * sliderSteps)));
    // Fine enough to drag smoothly; keys move by whole percents, as on Similar Faces.
    m_slider->setSingleStep(sliderSteps / 100);
    // With 1000 steps a single step is 10 positions, or 1 %, and a page step is 50, or 5 %.
    m_slider->setPageStep(sliderSteps * 5 / 100);
    const double threshold = SettingsRules::similarityThreshold(m_environment.settings);
    // Only the slider position is rounded to a thousandth; the percent label below is made from
    // the threshold as read, and the stored value stays as it is until the slider moves.
    m_slider->setValue(int(std::lround(threshold * sliderSteps)));
    m_slider->setAccessibleName(QStringLiteral("Similarity Match Sensitivity"));
    QPalette sliderPalette = m_slider->palette();
    sliderPalette.setColor(QPalette::Highlight, accent());
    m_slider->setPalette(sliderPalette);
    sliderColumn->addWidget(m_slider);
    auto* scale = new QHBoxLayout;
    scale->addWidget(makeTextLabel(QStringLiteral("Low"), Fonts::system(9), secondaryLabel(), card));
    scale->addStretch();
    scale->addWidget(makeTextLabel(QStringLiteral("Medium"), Fonts::system(9), secondaryLabel(), card));
    scale->addStretch();
    scale->addWidget(makeTextLabel(QStringLiteral("High"), Fonts::system(9), secondaryLabel(), card));
    sliderColumn->addLayout(scale);
    sliderRow->addLayout(sliderColumn, 1);
    m_similarity = makeTextLabel(SettingsRules::similarityValueText(threshold), Fonts::system(12, QFont::Bold),
                                 accent(), card);
    m_similarity->setContentsMargins(10, 4, 10, 4);
    // The style sheet needs whole 0 to 255 channels, which accent() gives as 102, 92 and 250. The
    // alpha of 26 is about 10 %, the same tint strength as the pills.
    m_similarity->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 26); border-radius: 6px;")
                                    .arg(accent().red())
                                    .arg(accent().green())
                                    .arg(accent().blue()));
    sliderRow->addWidget(m_similarity);
    block->addLayout(sliderRow);
    card->column()->addLayout(block);
    // Connected after the stored value is shown, so building the page writes nothing.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The cast avoids integer division, which would give 0 for every position below 1000.
        // Position 785 becomes 0.785, which is stored as it is and shown as "78%".
        const double chosen = double(value) / sliderSteps;
        StoredSettings::setDefaultSimilarityThreshold(m_environment.settings, chosen);
        m_similarity->setText(SettingsRules::similarityValueText(chosen));
    });
    return card;
}

QWidget* SettingsView::makeDangerCard(QWidget* parent)
{
    auto* card = new SettingsCard(parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(makeIconBox(QStringLiteral("trash"), SystemColors::red(), card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeTextLabel(QStringLiteral("Reset All Data"), Fonts::system(12, QFont::Bold), primaryLabel(), card));
    texts->addWidget(wrapped(makeTextLabel(
        QStringLiteral("Clears every scanned photo, person, and duplicate group. Your actual photos and files aren't "
                       "touched \u2014 only re-scannable next time."),
        Fonts::system(11), secondaryLabel(), card)));
    row->addLayout(texts, 1);
    m_reset = makeSettingsPill(QStringLiteral("Reset..."), SystemColors::red(), card);
    // The pill itself clears nothing; it starts the question, and the reset depends on the answer.
    connect(m_reset, &QAbstractButton::clicked, this, [this] { confirmReset(); });
    row->addWidget(m_reset);
    card->column()->addLayout(row);
    return card;
}

QString SettingsView::similarityText() const
{
    return m_similarity->text();
}

// The text as last written by showFolderCount, so it can trail the engine until a scheduled
// refresh has run.
QString SettingsView::folderCountText() const
{
    return m_folderCount->text();
}

QString SettingsView::exportPathText() const
{
    return m_exportPath->text();
}

// Null before the first opening and again once the view has been destroyed, because the QPointer
// clears itself.
ManageSourcesView* SettingsView::manageSources() const
{
    return m_manageSources;
}

void SettingsView::showExportPath(const std::optional<QString>& path)
{
    // An empty optional shows the "not set" text, so callers that want to keep the current path
    // must not pass one.
    m_exportPath->setText(SettingsRules::exportPathText(path));
}

void SettingsView::showFolderCount()
{
    // Reads the engine's list afresh each time; no count is kept here that could go stale.
    m_folderCount->setText(SettingsRules::localFolderCountText(m_environment.engine.folderSources().size()));
}

void SettingsView::openManageSources()
{
    // While a view exists, further clicks do nothing. Once it is destroyed the pointer is null and
    // the next click makes a new one.
    if (m_manageSources)
        return;
    m_manageSources = new ManageSourcesView(m_environment.engine, this);
    m_manageSources->open();
}

QCoro::Task<> SettingsView::chooseExportFolder()
{
    // Taken before the first suspension: afterwards the page may be gone, and self, kept in the
    // coroutine's frame, is the one way left to find out.
    QPointer<SettingsView> self(this);
    // Keeps a second click from opening another chooser while this one waits.
    m_choose->setEnabled(false);
    auto choosing = SettingsActions::chooseDefaultExportFolder(m_environment.folderChooser, m_environment.settings);
    const std::optional<QString> chosen = co_await choosing;
    // Must come before any use of a member. The action has already stored the folder by now, so
    // leaving early loses only the display.
    if (!self)
        co_return;
    // Runs for a cancelled or failed choice too; otherwise the pill would stay disabled.
    m_choose->setEnabled(true);
    // With nothing chosen the label is left alone, since passing the empty optional on would
    // replace a valid path with the "not set" text.
    if (chosen)
        showExportPath(chosen);
}

QCoro::Task<> SettingsView::switchNotifications(bool wanted)
{
    // Switching off has no wait in it, so the page is still there and needs no check.
    if (!wanted) {
        SettingsActions::disableNotifications(m_environment.settings);
        m_notify->setOn(false);
        co_return;
    }
    QPointer<SettingsView> self(this);
    // Copied: the page may be gone when the answer comes, these outlive it.
    Presenter& presenter = m_environment.presenter;
    // The switch is not moved while the answer is pending; it keeps showing off until permission
    // is granted.
    auto asking = SettingsActions::enableNotifications(m_environment.desktop, m_environment.settings);
    const bool granted = co_await asking;
    if (!self)
        co_return;
    // On a refusal setOn is not called, so the switch stays where it was, in line with the
    // setting, which was not written either.
    if (granted) {
        m_notify->setOn(true);
        co_return;
    }
    // Reached only if the page still exists, so nobody gets an alert about a page they have left.
    // No member is used after this wait, so self is not checked again.
    auto alerting = presenter.present(SettingsActions::notificationsUnavailableAlert());
    co_await alerting;
}

QCoro::Task<> SettingsView::confirmReset()
{
    // The members are read before the first suspension and nothing of the page is used afterwards,
    // so this coroutine needs no QPointer. The result is dropped because no widget is updated from
    // it here.
    auto resetting = SettingsActions::confirmResetAllData(m_environment.presenter, m_environment.engine);
    co_await resetting;
}
