/*
 * Lets the user choose one person from a searchable list and confirm the choice in an alert. The
 * constructor takes the candidates from the engine once; refilter() turns the search text into
 * m_visible, a list of positions in m_candidates, and the grid's binder goes through both to fill
 * its rows. A click on a row starts choose(), which waits for the alert and then either leaves the
 * sheet open or emits the target and accepts the dialog.
 */
#include "people/PersonMergePickerView.h"

#include "engine/FullLibraryScanViewModel.h"
#include "people/FaceCircle.h"
#include "people/MergeCandidates.h"
#include "people/PeopleTexts.h"
#include "platform/desktop/Presenter.h"
#include "services/images/ImageSourceService.h"
#include "services/records/PersonName.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CellImageLoader.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TileGridView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Makes a label that lets mouse events through, so that a click on a row's text reaches the row.
QLabel* textLabel(const QFont& font, const QColor& color, QWidget* parent, bool elided = false)
{
    auto* label = elided ? makeElidedTextLabel({}, font, color, parent) : makeTextLabel({}, font, color, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::border().name()));
    return line;
}

// One candidate: face, name, photo count and a chevron, with a divider indented 60 points
// along its bottom.
class MergeCandidateRow : public TapArea {
public:
    // The layout's margins and the face add up to this: 8 above, 40 for the face, 9 below. The
    // extra pixel below is the one the divider is painted on, so change the margins and this
    // height together.
    static constexpr int cellHeight = 57;
    explicit MergeCandidateRow(QWidget* parent)
        : TapArea(parent)
        , m_face(new FaceCircle(40, false, this))
        , m_loader(new CellImageLoader(m_face))
        , m_name(textLabel(Fonts::weighted(Fonts::callout(), QFont::Medium), Palette::textSecondary(), this, true))
        , m_count(textLabel(Fonts::caption2(), Palette::textMuted(), this))
    {
        setFocusPolicy(Qt::NoFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 9);
        row->setSpacing(12);
        row->addWidget(m_face);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(m_name);
        texts->addWidget(m_count);
        row->addLayout(texts, 1);
        row->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), 10, Palette::textMuted(), this));
    }

    // Keeps its own copy of the person, which person() hands to the click handler; a recycled row
    // therefore answers for the person bound last.
    void bind(const PersonRecord& person, int photoCount)
    {
        m_person = person;
        setAccessibleName(shownPersonName(person.name));
        m_face->showFace(*m_loader, m_images, person);
        m_name->setText(person.name);
        m_count->setText(PeopleTexts::photoCountText(photoCount));
    }
    const PersonRecord& person() const { return m_person; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // In a row 420 wide the line starts at x 60, is 360 long and lies at y 56, the last pixel
        // row.
        QPainter painter(this);
        painter.fillRect(QRectF(60, cellHeight - 1, width() - 60, 1), Palette::border());
    }

private:
    ImageSourceService m_images;
    PersonRecord m_person;
    FaceCircle* m_face;
    CellImageLoader* m_loader;
    QLabel* m_name;
    QLabel* m_count;
};

} // namespace

// m_candidates is filtered with m_source.id, not source.id, because the parameter has been moved
// from by then. This relies on m_source being declared before m_candidates. The list is a
// snapshot: people the engine adds or drops later do not change it while the sheet is open.
PersonMergePickerView::PersonMergePickerView(PersonRecord source, FullLibraryScanViewModel& engine,
                                             Presenter& presenter, QWidget* parent)
    : SheetDialog(parent)
    , m_source(std::move(source))
    , m_engine(engine)
    , m_presenter(presenter)
    , m_candidates(MergeCandidates::of(engine.people(), m_source.id))
    , m_search(new QLineEdit(this))
    , m_area(new QStackedWidget(this))
    , m_list(new TileGridView(m_area))
    , m_emptyLabel(textLabel(Fonts::callout(), Palette::textMuted(), m_area))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(PeopleTexts::mergePickerTitle(m_source.name));
    setFixedSize(420, 480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(4);
    QLabel* title = textLabel(Fonts::headline(), Palette::textPrimary(), this);
    title->setText(PeopleTexts::mergePickerTitle(m_source.name));
    QLabel* subtitle = textLabel(Fonts::caption(), Palette::textMuted(), this);
    subtitle->setText(PeopleTexts::mergePickerSubtitle(m_source.name));
    subtitle->setWordWrap(true);
    header->addWidget(title);
    header->addWidget(subtitle);
    column->addLayout(header);

    m_search->setPlaceholderText(QStringLiteral("Search people"));
    m_search->setClearButtonEnabled(true);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 8);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    column->addWidget(divider(this));

    m_list->setShowsHeaders(false);
    m_list->setSpacing(0);
    m_list->setListMode(true, MergeCandidateRow::cellHeight);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setCellFactory([this](QWidget* parent) -> QWidget* {
        auto* row = new MergeCandidateRow(parent);
        // The row is asked for its person at the click, not when it is made, since the binder may
        // have given it another one. choose() takes the person by value, so rebinding the row
        // while the alert is open does not change the target.
        connect(row, &TapArea::clicked, this, [this, row] { choose(row->person()); });
        return row;
    });
    m_list->setCellBinder([this](QWidget* cell, TileIndex index) {
        // Skips an index outside the filtered list, which at() below must not be given.
        if (index.item < 0 || index.item >= m_visible.size())
            return;
        // Two steps: the cell's item picks an entry of m_visible, and that entry is the position
        // in m_candidates. With m_visible {0, 3}, item 1 shows candidate 3.
        const PersonRecord& person = m_candidates.at(m_visible.at(index.item));
        // The cast holds because the factory above makes no other kind of cell. A person without
        // an entry in the counts shows 0.
        static_cast<MergeCandidateRow*>(cell)->bind(person, m_engine.photoCounts().value(person.id, 0));
    });
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_area->addWidget(m_list);
    m_area->addWidget(m_emptyLabel);
    column->addWidget(m_area, 1);
    column->addWidget(divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    footer->addStretch(1);
    // Push buttons in a dialog are auto-default, so without this Return in the search field would
    // press Cancel.
    m_cancel->setAutoDefault(false);
    footer->addWidget(m_cancel);
    column->addLayout(footer);
    // Escape and Cancel both reject; Return in the search field does nothing.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &PersonMergePickerView::refilter);
    // Setting up the field emits no textChanged, so the first fill has to be asked for.
    refilter();
}

void PersonMergePickerView::refilter()
{
    // m_visible is renewed before setSections(), because the binder reads it for the cells of the
    // new section.
    m_visible = MergeCandidates::matching(m_candidates, m_search->text());
    // Tells having nobody to merge with at all from a search that matches nobody.
    m_emptyLabel->setText(m_candidates.isEmpty() ? PeopleTexts::noMergeCandidates : PeopleTexts::noMergeMatches);
    m_list->setSections({TileSection{QString(), int(m_visible.size())}});
    m_area->setCurrentWidget(m_visible.isEmpty() ? static_cast<QWidget*>(m_emptyLabel) : m_list);
}

QList<PersonRecord> PersonMergePickerView::visibleCandidates() const
{
    QList<PersonRecord> visible;
    for (const qsizetype i : m_visible)
        visible.append(m_candidates.at(i));
    return visible;
}

bool PersonMergePickerView::isShowingList() const
{
    return m_area->currentWidget() == m_list;
}

// A coroutine that is suspended while the alert is open. `target` lives in its frame, so it stays
// valid across the wait and for the slots called by mergeChosen().
QCoro::Task<> PersonMergePickerView::choose(PersonRecord target)
{
    // A second click while the alert is open ends here, so at most one confirmation runs at a
    // time.
    if (m_confirming)
        co_return;
    m_confirming = true;
    // The sheet can be destroyed during the wait. After it, `self` is checked before any member is
    // touched.
    QPointer<PersonMergePickerView> self(this);
    AlertRequest alert;
    alert.title = PeopleTexts::mergeConfirmTitle(target.name);
    alert.message = PeopleTexts::mergeConfirmMessage(m_source.name, m_engine.photoIdentifiers(m_source.id).size(),
                                                     target.name);
    alert.buttons = {QStringLiteral("Cancel"), QStringLiteral("Merge")};
    // Both indexes point at "Cancel", so confirming by reflex merges nothing; only answer 1,
    // "Merge", goes on.
    alert.defaultButton = 0;
    alert.cancelButton = 0;
    auto asking = m_presenter.present(alert);
    const int answer = co_await asking;
    if (!self)
        co_return;
    // Cleared before the answer is looked at, so that after a refusal the user can pick again.
    m_confirming = false;
    if (answer != 1)
        co_return;
    emit mergeChosen(target);
    accept();
}
