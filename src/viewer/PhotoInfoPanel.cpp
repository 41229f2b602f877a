/*
 * Builds the information column once and then refills it from the engine. A new identifier goes
 * through loadFileInfo, which closes the rename editor, reads dates and size and calls
 * refreshFacts; a scan change calls refreshFacts alone. Buttons are rebuilt just when the kind of
 * photo changes, so their handlers read the current identifier at click time. Renaming swaps the
 * name view for the editor, and the panel can be retargeted or destroyed before the engine's
 * rename call returns. Copy actions fill the clipboard and flash a label that refreshCopyControls
 * turns into a confirmation.
 */
#include "viewer/PhotoInfoPanel.h"

#include "engine/FullLibraryScanViewModel.h"
#include "ui/kit/ElidedTextBlock.h"
#include "ui/kit/Texts.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/SymbolLabel.h"
#include "viewer/InfoCard.h"
#include "viewer/PanelActionButton.h"
#include "viewer/PhotoReveal.h"
#include "viewer/RenameEditor.h"
#include "viewer/RoundedBox.h"
#include "viewer/SymbolButton.h"
#include "viewer/TextBadge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <variant>

using PhotoInfoTexts::Action;

namespace {

// Shared by the pencil and the Rename button, so both show the same tooltip.
const QString renameHelp = QStringLiteral("Rename file");

// Runs the delayed callback on a single-shot timer bound to the context object. Qt drops the call
// if the context is destroyed first, so a callback that captured the panel cannot run after the
// panel is gone.
CopyConfirmation::Scheduler timerScheduler(QObject* context)
{
    return [context](int delayMs, std::function<void()> callback) {
        QTimer::singleShot(delayMs, context, std::move(callback));
    };
}

} // namespace

// The copy confirmation's callback uses m_copyPathIcon, which stays null until buildLocation has
// run, so nothing may flash a label before then. The two callbacks are fixed here for the panel's
// lifetime; an empty one means that its controls are not created.
PhotoInfoPanel::PhotoInfoPanel(const ScreenEnvironment& environment, QString identifier,
                               std::function<void()> onClose, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_identifier(std::move(identifier))
    , m_onClose(std::move(onClose))
    , m_onDelete(std::move(onDelete))
    , m_copied(timerScheduler(this), [this] { refreshCopyControls(); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    buildHeader(layout);
    buildNameCard(layout);
    buildFactCards(layout);
    buildLocation(layout);
    // An empty slot that keeps the buttons' place between the location and the note.
    // rebuildButtonsIfNeeded puts its rows here, now and after each change of kind.
    m_buttonArea = new QVBoxLayout;
    m_buttonArea->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_buttonArea);
    m_note = makeLabel(QStringLiteral("Photos Library photos can't be renamed here. To find this one in the library's "
                                      "folder, use Copy Name, then search for it in your file manager."),
                       Fonts::system(10), Palette::textMuted(), this);
    m_note->setObjectName(QStringLiteral("libraryNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    // Takes up the spare height, so the cards stay together at the top of a tall panel.
    layout->addStretch(1);
    // Must follow the build steps, because it writes to the widgets they create: the editor, the
    // badges, the cards, the location and the note.
    loadFileInfo();
    // The facts the scan data holds (name, dimensions, location) change under an open panel
    // when a scan ends or data is reset; the file's own dates and size are read once.
    connect(&m_environment.engine, &FullLibraryScanViewModel::scanDataChanged, this, &PhotoInfoPanel::refreshFacts);
}

void PhotoInfoPanel::buildHeader(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(makeIconTile(QStringLiteral("photo"), 16, 38, 12, this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(makeLabel(QStringLiteral("Photo Details"), Fonts::system(14, QFont::Bold), Palette::textPrimary(), this));
    auto* subtitle = makeLabel(QStringLiteral("View and manage file information"), Fonts::system(10),
                               Palette::textMuted(), this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    // The button and the Escape shortcut exist only with a callback, which is why their handlers
    // can call m_onClose without testing it. Calling an empty std::function would throw.
    if (m_onClose) {
        auto* close = new SymbolButton({QStringLiteral("xmark"), 11, Palette::textSecondary(), {28, 28}, std::nullopt,
                                        Palette::fieldBackground(), std::nullopt, 1.0},
                                       this);
        close->setObjectName(QStringLiteral("closeButton"));
        connect(close, &QAbstractButton::clicked, this, [this] { m_onClose(); });
        row->addWidget(close, 0, Qt::AlignTop);
        // Escape closes from anywhere in the window, as the cancel key of the viewer.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, [this] { m_onClose(); });
    }
    layout->addLayout(row);
}

// The card holds two alternatives, the name with its badges and the rename editor, and setRenaming
// shows one or the other. The texts stay empty here; refreshFacts fills them.
void PhotoInfoPanel::buildNameCard(QVBoxLayout* layout)
{
    auto* card = new RoundedBox(12, Palette::card(), Palette::border(), this);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(10, 10, 10, 10);
    cardLayout->setSpacing(8);

    m_nameView = new QWidget(card);
    auto* nameColumn = new QVBoxLayout(m_nameView);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(8);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_name = new ElidedTextBlock({}, m_nameView);
    m_name->setObjectName(QStringLiteral("nameText"));
    m_name->setFont(Fonts::system(13, QFont::Bold));
    m_name->setColor(Palette::textPrimary());
    m_name->setMaximumLines(4);
    // The name takes all the spare width. Top alignment keeps the pencil beside the first line
    // when a long name wraps.
    nameRow->addWidget(m_name, 1, Qt::AlignTop);
    m_pencil = new SymbolButton({QStringLiteral("pencil"), 11, Palette::accent(), {26, 26}, 8.0, Palette::accentSoft(),
                                 std::nullopt, 1.0},
                                m_nameView);
    m_pencil->setObjectName(QStringLiteral("pencilButton"));
    connect(m_pencil, &QAbstractButton::clicked, this, &PhotoInfoPanel::beginRename);
    nameRow->addWidget(m_pencil, 0, Qt::AlignTop);
    nameColumn->addLayout(nameRow);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    m_typeBadge = new TextBadge(Palette::accentSoft(), Palette::accent(), m_nameView);
    m_typeBadge->setObjectName(QStringLiteral("typeBadge"));
    m_sizeBadge = new TextBadge(Palette::fieldBackground(), Palette::textMuted(), m_nameView);
    m_sizeBadge->setObjectName(QStringLiteral("sizeBadge"));
    badges->addWidget(m_typeBadge);
    badges->addWidget(m_sizeBadge);
    badges->addStretch(1);
    nameColumn->addLayout(badges);
    cardLayout->addWidget(m_nameView);

    // Starts hidden to match m_isRenaming being false. The editor only asks for a commit or a
    // cancel; the panel does the work and decides when the editor closes.
    m_editor = new RenameEditor(card);
    m_editor->hide();
    connect(m_editor, &RenameEditor::commitRequested, this, &PhotoInfoPanel::commitRename);
    connect(m_editor, &RenameEditor::cancelRequested, this, &PhotoInfoPanel::cancelRename);
    cardLayout->addWidget(m_editor);
    layout->addWidget(card);
}

void PhotoInfoPanel::buildFactCards(QVBoxLayout* layout)
{
    // Equal stretch factors make the two cards of a row share the width equally.
    auto pair = [&](InfoCard* first, InfoCard* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        layout->addLayout(row);
    };
    m_dimensions = new InfoCard(QStringLiteral("Dimensions"), QStringLiteral("aspectratio"), false, this);
    m_type = new InfoCard(QStringLiteral("Type"), QStringLiteral("square.stack.3d.up"), false, this);
    pair(m_dimensions, m_type);
    m_createdCard = new InfoCard(QStringLiteral("Created"), QStringLiteral("calendar.badge.plus"), true, this);
    m_modifiedCard = new InfoCard(QStringLiteral("Modified"), QStringLiteral("calendar.badge.clock"), true, this);
    pair(m_createdCard, m_modifiedCard);
}

void PhotoInfoPanel::buildLocation(QVBoxLayout* layout)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    auto* label = new QHBoxLayout;
    label->setSpacing(4);
    label->addWidget(new SymbolLabel(QStringLiteral("folder"), 11, Palette::textSecondary(), this));
    label->addWidget(makeLabel(QStringLiteral("Location"), Fonts::system(11, QFont::DemiBold), Palette::textSecondary(), this));
    label->addStretch(1);
    section->addLayout(label);

    auto* box = new RoundedBox(10, Palette::fieldBackground(), std::nullopt, this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    m_location = new ElidedTextBlock({}, box);
    m_location->setObjectName(QStringLiteral("locationText"));
    m_location->setFont(Fonts::system(11));
    m_location->setColor(Palette::textSecondary());
    m_location->setMaximumLines(3);
    row->addWidget(m_location, 1, Qt::AlignTop);
    m_copyPathIcon = new SymbolButton({QStringLiteral("doc.on.doc"), 11, Palette::textMuted(), {24, 24}, 6.0,
                                       Palette::fieldBackground(), std::nullopt, 1.0},
                                      box);
    m_copyPathIcon->setObjectName(QStringLiteral("copyPathIcon"));
    m_copyPathIcon->setToolTip(QStringLiteral("Copy path"));
    // The label differs from the "path" of the Copy Path button, so the confirmation appears on
    // the control that was clicked although both copy the same text.
    connect(m_copyPathIcon, &QAbstractButton::clicked, this, [this] { copyPath(QStringLiteral("path-icon")); });
    row->addWidget(m_copyPathIcon, 0, Qt::AlignTop);
    section->addWidget(box);
    layout->addLayout(section);
}

// Setting the same identifier again is ignored, so it neither closes an open editor nor loses the
// text typed in it. During a rename this can be called while commitRename is still waiting for the
// engine.
void PhotoInfoPanel::setIdentifier(const QString& identifier)
{
    if (identifier == m_identifier)
        return;
    m_identifier = identifier;
    loadFileInfo();
}

// Keeps the dates and the size in members, so that refreshFacts can run on every scan change
// without reading them again. Both stay empty when the engine has no value.
void PhotoInfoPanel::loadFileInfo()
{
    // Another photo, or this one renamed: an open editor and its message go.
    setRenaming(false);
    m_editor->setError(std::nullopt);
    FullLibraryScanViewModel& engine = m_environment.engine;
    const auto dates = engine.fileDates(m_identifier);
    m_created = dates.created;
    m_modified = dates.modified;
    m_liveSize = engine.fileSize(m_identifier);
    refreshFacts();
}

// Fills the widgets from the engine and the stored file facts. It leaves the editor alone, so a
// scan that ends during a rename does not disturb what the user is typing.
void PhotoInfoPanel::refreshFacts()
{
    FullLibraryScanViewModel& engine = m_environment.engine;
    const bool renamable = PhotoInfoTexts::isRenamable(m_identifier);
    const bool libraryItem = PhotoInfoTexts::isLibraryItem(m_identifier);
    const QString typeLabel = engine.fileTypeLabel(m_identifier);

    m_name->setText(engine.displayName(m_identifier));
    // A photo that can't be renamed keeps its pencil, disabled and faded, with a tooltip that
    // gives the reason.
    m_pencil->setEnabled(renamable);
    m_pencil->setTint(renamable ? Palette::accent() : Palette::textFaint());
    m_pencil->setFillColor(Palette::withOpacity(Palette::accentSoft(), renamable ? 1.0 : 0.5));
    m_pencil->setToolTip(renamable ? renameHelp : QStringLiteral("Photos Library photos can't be renamed here."));
    m_typeBadge->setText(typeLabel);
    // Without a known size the badge is hidden, since its text would still be that of the previous
    // photo.
    m_sizeBadge->setVisible(m_liveSize.has_value());
    if (m_liveSize)
        m_sizeBadge->setText(byteCountText(*m_liveSize));

    m_dimensions->setValue(PhotoInfoTexts::dimensionsText(engine.pixelDimensions(m_identifier)));
    m_type->setValue(typeLabel);
    m_createdCard->setValue(PhotoInfoTexts::formattedDate(m_created));
    m_modifiedCard->setValue(PhotoInfoTexts::formattedDate(m_modified));
    m_location->setText(PhotoInfoTexts::locationText(m_identifier, engine.locationDescription(m_identifier)));
    // The icon is for local files and the note for library items. An identifier of neither kind
    // shows neither.
    m_copyPathIcon->setVisible(renamable);
    m_note->setVisible(libraryItem);
    // The rebuild comes first, so that new buttons also receive the copy label in force at this
    // moment.
    rebuildButtonsIfNeeded();
    refreshCopyControls();
}

// The key holds the facts that decide which buttons exist and how they look. Going from one local
// file to another keeps (true, false), and the buttons stay; going on to a library item gives
// (false, true), and they are replaced. Whether deleting is offered need not be in the key,
// because m_onDelete does not change after construction.
void PhotoInfoPanel::rebuildButtonsIfNeeded()
{
    const std::pair<bool, bool> key{PhotoInfoTexts::isRenamable(m_identifier), PhotoInfoTexts::isLibraryItem(m_identifier)};
    // m_buttonLayout is empty before the first call and so equals no key, which makes that call
    // build the rows.
    if (m_buttonLayout == key)
        return;
    m_buttonLayout = key;
    // Rows of another kind of photo; a click in progress may still be on an old button.
    if (m_buttonRows)
        m_buttonRows->deleteLater();
    // The old buttons die with their rows once control returns to the event loop. Leaving them in
    // the map would give refreshCopyControls and button() dangling pointers.
    m_buttons.clear();
    m_buttonRows = new QWidget(this);
    auto* rows = new QVBoxLayout(m_buttonRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    const bool renamable = key.first;
    for (const QList<Action>& actions : PhotoInfoTexts::buttonRows(m_identifier, static_cast<bool>(m_onDelete))) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const Action action : actions) {
            // Each Action must assign this below, because the code after the switch uses it
            // without a null check.
            PanelActionButton* button = nullptr;
            switch (action) {
            case Action::rename:
                button = new PanelActionButton(QStringLiteral("Rename"), QStringLiteral("pencil"), Palette::accent(), m_buttonRows);
                button->setEnabled(renamable);
                button->setToolTip(renamable ? renameHelp : QStringLiteral("Photos Library photos can't be renamed here."));
                connect(button, &QAbstractButton::clicked, this, &PhotoInfoPanel::beginRename);
                break;
            case Action::deletePhoto:
                button = new PanelActionButton(QStringLiteral("Delete Photo"), QStringLiteral("trash"), Palette::danger(), m_buttonRows);
                // buttonRows yields deletePhoto only when m_onDelete is set, so the call needs no
                // test.
                connect(button, &QAbstractButton::clicked, this, [this] { m_onDelete(); });
                break;
            case Action::reveal:
                // The title and symbol are fixed when the button is built. That is enough, as they
                // depend only on whether this is a library item, which is part of the key.
                button = new PanelActionButton(PhotoInfoTexts::revealTitle(m_identifier),
                                               PhotoInfoTexts::revealSymbol(m_identifier), Palette::accent(), m_buttonRows);
                // Reads m_identifier when clicked, so a button kept across several photos acts on
                // the one now shown.
                connect(button, &QAbstractButton::clicked, this,
                        [this] { revealInFinderOrPhotos(m_identifier, m_environment); });
                break;
            case Action::copyName:
                button = new PanelActionButton(QStringLiteral("Copy Name"), QStringLiteral("doc.on.doc"), Palette::accent(), m_buttonRows);
                connect(button, &QAbstractButton::clicked, this, &PhotoInfoPanel::copyName);
                break;
            case Action::copyPath:
                button = new PanelActionButton(QStringLiteral("Copy Path"), QStringLiteral("link"), Palette::accent(), m_buttonRows);
                connect(button, &QAbstractButton::clicked, this, [this] { copyPath(QStringLiteral("path")); });
                break;
            }
            m_buttons.insert(action, button);
            row->addWidget(button, 1);
        }
        rows->addLayout(row);
    }
    m_buttonArea->addWidget(m_buttonRows);
}

// Derives the captions from the label that m_copied holds, both when a confirmation appears and
// when it expires. A button that this kind of photo lacks comes back from value() as null and is
// skipped.
void PhotoInfoPanel::refreshCopyControls()
{
    if (auto* name = m_buttons.value(Action::copyName))
        name->setText(m_copied.shows(QStringLiteral("name")) ? QStringLiteral("Copied") : QStringLiteral("Copy Name"));
    if (auto* path = m_buttons.value(Action::copyPath))
        path->setText(m_copied.shows(QStringLiteral("path")) ? QStringLiteral("Copied") : QStringLiteral("Copy Path"));
    m_copyPathIcon->setSymbol(m_copied.shows(QStringLiteral("path-icon")) ? QStringLiteral("checkmark")
                                                                           : QStringLiteral("doc.on.doc"));
}

std::optional<QString> PhotoInfoPanel::renameError() const
{
    return m_editor->error();
}

// True only while the editor is open and its field has the focus; an open editor alone is not
// enough.
bool PhotoInfoPanel::isRenameFieldFocused() const
{
    return m_isRenaming && m_editor->isFieldFocused();
}

// Changes the flag and both views together, so isRenaming() matches what is on screen. The focus
// has to move before the editor is hidden, because Qt passes the focus on as soon as a focused
// widget disappears.
void PhotoInfoPanel::setRenaming(bool renaming)
{
    // Focus would otherwise fall to the next text box; the panel keeps it, so the viewer's
    // arrow keys work again at once.
    if (!renaming && m_editor->isFieldFocused())
        setFocus(Qt::OtherFocusReason);
    m_isRenaming = renaming;
    m_nameView->setVisible(!renaming);
    m_editor->setVisible(renaming);
}

void PhotoInfoPanel::beginRename()
{
    // The method is public, so it can't rely on the disabled pencil and button to keep out photos
    // that have no renamable file.
    if (!PhotoInfoTexts::isRenamable(m_identifier))
        return;
    // Starts from the present name each time, so text left from a cancelled attempt does not come
    // back.
    m_editor->setText(m_environment.engine.displayName(m_identifier));
    m_editor->setError(std::nullopt);
    setRenaming(true);
    // Focus once the editor has been laid out and shown.
    QTimer::singleShot(0, m_editor, [editor = m_editor] { editor->focusField(); });
}

void PhotoInfoPanel::commitRename()
{
    // Ignores a commit that arrives when no rename is open, for instance after a cancel.
    if (!m_isRenaming)
        return;
    // The rename signal runs other code inside the call below, and that code may destroy the
    // panel. The guarded pointer then becomes null.
    QPointer<PhotoInfoPanel> self(this);
    // The engine announces a successful rename before it returns; the viewer then retargets
    // this panel, which already closes the editor.
    const auto result = m_environment.engine.renamePhoto(m_identifier, m_editor->text());
    // From here on the members exist only if the panel survived, so this test must precede every
    // use of them.
    if (!self)
        return;
    // A failed rename leaves the editor open with the typed text and shows the message, so the
    // user can correct the name and try again.
    if (const auto* error = std::get_if<FullLibraryScanViewModel::PhotoRenameError>(&result)) {
        m_editor->setError(error->localizedDescription());
        return;
    }
    // Repeats what a retarget has already done, without harm, and closes the editor when the
    // rename led to no retarget.
    setRenaming(false);
    m_editor->setError(std::nullopt);
}

// Closes the editor without calling the engine, so the file keeps its name.
void PhotoInfoPanel::cancelRename()
{
    setRenaming(false);
    m_editor->setError(std::nullopt);
}

void PhotoInfoPanel::copyName()
{
    copyToClipboard(m_environment.engine.displayName(m_identifier), QStringLiteral("name"));
}

// The label names the control to confirm on. A photo without a file path leaves the clipboard as
// it was and shows no confirmation.
void PhotoInfoPanel::copyPath(const QString& label)
{
    if (const auto path = PhotoInfoTexts::filePath(m_identifier))
        copyToClipboard(*path, label);
}

void PhotoInfoPanel::copyToClipboard(const QString& text, const QString& label)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    // Flashed after the text is on the clipboard, so the confirmation does not appear before the
    // copy.
    m_copied.flash(label);
}
