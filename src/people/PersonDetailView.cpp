/*
 * Lays out a person's sheet as a header over a stack of two pages, the photo viewer and a text for
 * an empty list. What the user does goes to the model: the viewer passes on a photo to delete, and
 * the rename sheet passes on a new name. The model answers with changed(), on which showModel()
 * reads name, count and photos afresh and picks the page. The view keeps no photo list of its own,
 * so new ways to change the data belong in the model.
 */
#include "people/PersonDetailView.h"

#include "people/PeopleTexts.h"
#include "people/PersonDetailModel.h"
#include "people/RenamePersonSheet.h"
#include "services/records/PersonName.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TapArea.h"
#include "viewer/PhotoViewerView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* textLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = makeTextLabel({}, font, color, parent);
    return label;
}

// "Rename" with its pencil on a field-coloured rounded rectangle.
class RenameButton : public TapArea {
public:
    explicit RenameButton(QWidget* parent) : TapArea(parent)
    {
        // The visible text sits in a child label, so the button needs an accessible name of its
        // own.
        setAccessibleName(QStringLiteral("Rename"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(4);
        row->addWidget(new SymbolLabel(QStringLiteral("pencil"), 12, Palette::textSecondary(), this));
        QLabel* text = textLabel(Fonts::system(12, QFont::DemiBold), Palette::textSecondary(), this);
        text->setText(QStringLiteral("Rename"));
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(rect(), 7), Palette::fieldBackground());
    }
};

} // namespace

// The person and the identifiers are moved into the model here, so the body has to read them back
// from m_model. m_body must stay declared ahead of m_noPhotos, which takes it as its parent.
PersonDetailView::PersonDetailView(const ScreenEnvironment& environment, PersonRecord person, QStringList identifiers,
                                   QWidget* parent)
    : SheetDialog(parent)
    , m_environment(environment)
    , m_model(new PersonDetailModel(environment.engine, environment.presenter, std::move(person),
                                    std::move(identifiers), this))
    , m_name(makeElidedTextLabel({}, Fonts::headline(), Palette::textSecondary(), this))
    , m_count(textLabel(Fonts::caption(), Palette::textMuted(), this))
    , m_rename(new RenameButton(this))
    , m_close(new TapArea(this))
    , m_body(new QStackedWidget(this))
    , m_noPhotos(new QWidget(m_body))
{
    setWindowTitle(shownPersonName(m_model->displayName()));
    setMinimumSize(640, 460);
    setMaximumSize(960, 480);
    // The sheet opens at its upper limit, so it can only shrink, by 320 pixels in width but just
    // 20 in height.
    resize(960, 480);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Palette::card());
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_name);
    titles->addWidget(m_count);
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(m_rename);
    m_close->setAccessibleName(QStringLiteral("Close"));
    auto* closeBox = new QHBoxLayout(m_close);
    closeBox->setContentsMargins(0, 0, 0, 0);
    // The icon follows the title3 font and is three pixels larger. pixelSize() returns -1 for a
    // font sized in points, so this relies on a size set in pixels.
    closeBox->addWidget(new SymbolLabel(QStringLiteral("xmark.circle.fill"), Fonts::title3().pixelSize() + 3,
                                        Palette::textMuted(), m_close));
    header->addWidget(m_close);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::border().name()));
    column->addWidget(divider);

    auto* emptyColumn = new QVBoxLayout(m_noPhotos);
    QLabel* empty = textLabel(Fonts::callout(), Palette::textMuted(), m_noPhotos);
    empty->setText(PeopleTexts::noPhotosLeft);
    empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(empty);
    emptyColumn->addStretch(1);
    m_body->addWidget(m_noPhotos);
    const QStringList visible = m_model->visibleIdentifiers();
    // The viewer is made only when there is a photo to start with, because first() needs a list
    // that is not empty. Otherwise m_viewer stays null for the life of the sheet, and showModel()
    // keeps to the empty page.
    if (!visible.isEmpty()) {
        // The callback holds the model weakly, so a call that comes after the model is gone does
        // nothing. The task it starts is not awaited; it runs on by itself and reports through
        // changed() and alerts.
        QPointer<PersonDetailModel> model = m_model;
        m_viewer = new PhotoViewerView(m_environment, visible, visible.first(), {}, [model](const QString& identifier) {
            if (model)
                model->requestDelete(identifier);
        });
        m_body->addWidget(m_viewer);
    }
    column->addWidget(m_body, 1);

    connect(m_rename, &TapArea::clicked, this, &PersonDetailView::openRename);
    connect(m_close, &TapArea::clicked, this, &QDialog::reject);
    connect(m_model, &PersonDetailModel::changed, this, &PersonDetailView::showModel);
    // No changed() has been sent yet, so the first fill is done by hand.
    showModel();
}

// True only if a viewer was made and its page is in front; after the last photo is deleted the
// viewer still exists but this returns false.
bool PersonDetailView::isShowingViewer() const
{
    return m_viewer && m_body->currentWidget() == m_viewer;
}

// Runs once at the end of the constructor and then after each changed(), whatever the cause, so it
// rewrites everything instead of tracking what differs.
void PersonDetailView::showModel()
{
    m_name->setText(m_model->displayName());
    const QStringList visible = m_model->visibleIdentifiers();
    m_count->setText(PeopleTexts::photoCountText(visible.size()));
    // Returning here means the viewer is never handed an empty list from this method; it keeps its
    // last one behind the empty page.
    if (visible.isEmpty() || !m_viewer) {
        m_body->setCurrentWidget(m_noPhotos);
        return;
    }
    // The viewer gets the new list before its page is brought forward, so it does not appear with
    // a deleted photo still listed.
    m_viewer->setIdentifiers(visible);
    m_body->setCurrentWidget(m_viewer);
}

void PersonDetailView::openRename()
{
    auto* sheet = new RenamePersonSheet(m_model->displayName(), this);
    // The new name goes straight to the model, whose changed() then updates the header.
    connect(sheet, &RenamePersonSheet::saved, m_model, &PersonDetailModel::rename);
    // open() returns at once, unlike exec(), so the sheet has to be on the heap; as a child of
    // this view it is destroyed with it at the latest.
    sheet->open();
}
