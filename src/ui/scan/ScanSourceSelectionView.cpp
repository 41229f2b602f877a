/*
 * Builds the sheet once and then replaces only its source rows whenever the engine reports a
 * change. A click on a row writes to the engine, not to the row; the engine's signals lead through
 * the coalesced refresh to new rows that show the new state. The same refresh sets the hint and
 * the start button, so they agree with the rows. Starting, by button or by key, closes the sheet
 * first and then calls the callback given by the caller.
 */
#include "ui/scan/ScanSourceSelectionView.h"

#include "engine/FullLibraryScanViewModel.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsKeys.h"
#include "services/records/PhotoIdentifier.h"
#include "ui/kit/GradientPill.h"
#include "ui/scan/AddFolderButton.h"
#include "ui/scan/FolderSourceActions.h"
#include "ui/scan/ScanSourceChoice.h"
#include "ui/scan/SelectableSourceRow.h"
#include "ui/scan/SourceIcons.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PillButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ScanSourceSelectionView::ScanSourceSelectionView(FullLibraryScanViewModel& engine, Settings& settings,
                                                 std::function<void()> onStart, QWidget* parent)
    : SheetDialog(parent)
    , m_engine(engine)
    , m_settings(settings)
    , m_onStart(std::move(onStart))
    , m_cancel(new PillButton(QStringLiteral("Cancel"), this))
    , m_rowLayout(new QVBoxLayout)
    , m_add(new AddFolderButton(this))
    , m_hint(makeTextLabel(QStringLiteral("Select at least one source to scan."), Fonts::caption2(), Palette::danger(), this))
    , m_start(new GradientPill(QStringLiteral("Start Scan"), this))
    , m_refresh(this, &engine, [this] { refresh(); })
{
    setWindowTitle(QStringLiteral("Select Scan Sources"));
    setMinimumSize(440, 320);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::card());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->addWidget(makeTextLabel(QStringLiteral("Select Scan Sources"), Fonts::bold(Fonts::title3()),
                                  Palette::textPrimary(), this));
    header->addStretch(1);
    m_cancel->setFill(Qt::transparent);
    m_cancel->setTextColor(Palette::textMuted());
    m_cancel->setFont(Fonts::body());
    m_cancel->setPadding(QMargins(4, 2, 4, 2));
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(m_cancel);
    column->addLayout(header);

    auto* caption = makeTextLabel(QStringLiteral("Choose which sources to scan this time. Everything else stays untouched."),
                                Fonts::caption(), Palette::textMuted(), this);
    caption->setWordWrap(true);
    column->addWidget(caption);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the viewport, which fits with the horizontal scroll bar being
    // off; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(320);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    // Neither the list nor the viewport fills its background, so the card colour set on the sheet
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(10);
    m_rowLayout->setSpacing(10);
    listColumn->addLayout(m_rowLayout);
    auto* addRow = new QHBoxLayout;
    // The task is not awaited here; the coroutine runs on by itself and enables the button again
    // when the chooser is done.
    connect(m_add, &QAbstractButton::clicked, this, [this] { FolderSourceActions::add(m_engine, m_add); });
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    listColumn->addLayout(addRow);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    column->addWidget(m_hint);

    m_start->setFont(Fonts::system(14, QFont::DemiBold));
    m_start->setPadding(QMargins(0, 10, 0, 10));
    m_start->setCornerRadius(10);
    m_start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_start, &QAbstractButton::clicked, this, &ScanSourceSelectionView::startScan);
    column->addWidget(m_start);

    // Every signal that can change a tick, a name or a count ends in the same scheduled refresh,
    // so a burst of them rebuilds the rows once.
    for (auto signal : {&FullLibraryScanViewModel::folderSourcesChanged, &FullLibraryScanViewModel::photosLibraryEnabledChanged,
                        &FullLibraryScanViewModel::enabledSourceLabelsChanged, &FullLibraryScanViewModel::peopleChanged})
        connect(&engine, signal, this, [this] { m_refresh.schedule(); });
    // Called directly this time, so the rows exist before the sheet is first shown.
    refresh();
}

// Reads the engine each time instead of the rows, which may lag behind it until the pending
// refresh has run.
bool ScanSourceSelectionView::nothingSelected() const
{
    return ScanSourceChoice::nothingSelected(m_engine.photosLibraryEnabled(), m_engine.folderSources());
}

void ScanSourceSelectionView::togglePhotosLibrary()
{
    const bool enabled = !m_engine.photosLibraryEnabled();
    m_engine.setPhotosLibraryEnabled(enabled);
    // The engine takes the choice for its own use and the settings store it under its key, so the
    // two have to be written together.
    m_settings.setBool(SettingsKeys::photosLibraryEnabled, enabled);
}

// Flips the state the row was drawn with, not the engine's current one, so a click does what the
// user saw. If a row drawn ticked was meanwhile switched off elsewhere, the click asks for off
// again and does not turn the folder back on.
void ScanSourceSelectionView::toggleFolderSource(const QUuid& id, bool drawnEnabled)
{
    m_engine.setFolderSource(id, !drawnEnabled);
}

void ScanSourceSelectionView::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad carries the keypad modifier, so that one is ignored; Return with Shift,
    // Ctrl or Alt goes on to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        startScan();
        return;
    }
    SheetDialog::keyPressEvent(event);
}

void ScanSourceSelectionView::startScan()
{
    // Return reaches this method without going through the button, so a disabled button alone
    // would not stop an empty scan.
    if (nothingSelected())
        return;
    // Copied first: closing deletes the sheet once control returns to the event loop.
    const std::function<void()> onStart = m_onStart;
    accept();
    // An empty function would throw when called, so a sheet made without a callback just closes.
    if (onStart)
        onStart();
}

void ScanSourceSelectionView::refresh()
{
    // Old rows go later, not now: this may run inside one of their own clicks.
    for (SelectableSourceRow* row : std::as_const(m_rows)) {
        m_rowLayout->removeWidget(row);
        // Until the event loop deletes it, an old row is still a child of the sheet and would be
        // drawn along with the new ones.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();

    // Photos are counted by the source label, while the row shows the display name.
    const QString photosLabel = PhotoIdentifier::photosLibrarySourceLabel.toString();
    // The library row comes first and is there even when no folder has been added. It gets no
    // delete connection, so it can only be switched on or off.
    auto* photos = new SelectableSourceRow(SourceIcons::pixmap(ScanSourceChoice::photosLibraryIcon(), devicePixelRatioF()),
                                           PhotoIdentifier::photosLibraryDisplayName.toString(),
                                           ScanSourceChoice::photosLibraryDetail(m_engine.photoCount(photosLabel)),
                                           m_engine.photosLibraryEnabled(), false, this);
    connect(photos, &QAbstractButton::clicked, this, &ScanSourceSelectionView::togglePhotosLibrary);
    m_rows.append(photos);

    for (const FolderSource& source : m_engine.folderSources()) {
        auto* row = new SelectableSourceRow(SourceIcons::pixmap(ScanSourceChoice::folderIcon(source.categoryKey), devicePixelRatioF()),
                                            source.name, ScanSourceChoice::folderDetail(m_engine.photoCount(source.name)),
                                            source.isEnabled, true, this);
        // The handlers run long after this loop, so they capture copies of the id and the tick
        // instead of the loop's reference. Removal goes by id as well and looks the source up
        // afresh.
        const QUuid id = source.id;
        const bool enabled = source.isEnabled;
        connect(row, &QAbstractButton::clicked, this, [this, id, enabled] { toggleFolderSource(id, enabled); });
        connect(row, &SelectableSourceRow::deleteRequested, this, [this, id] { FolderSourceActions::remove(m_engine, id); });
        m_rows.append(row);
    }
    for (SelectableSourceRow* row : std::as_const(m_rows))
        m_rowLayout->addWidget(row);

    // Worked out once for the three calls below, so the hint is visible exactly when the start
    // button is disabled.
    const bool nothing = nothingSelected();
    m_hint->setVisible(nothing);
    m_start->setEnabled(!nothing);
    m_start->setFill(nothing ? std::optional<QColor>(Palette::textFaint()) : std::nullopt);
}
