/*
 * Builds one clickable line for a person and refills it from a PersonCellState. The constructor
 * lays out the children and wires the clicks once; bind() then replaces everything that depends on
 * the person, so the same widget can serve another one. The click handlers hold no person
 * themselves but read m_state when they fire, and so report the one bound last.
 */
#include "people/PersonListRow.h"

#include "people/FaceCircle.h"
#include "people/PeopleTexts.h"
#include "people/PersonMenuOrProgress.h"
#include "services/records/PersonName.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/CellImageLoader.h"
#include "ui/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

PersonListRow::PersonListRow(QWidget* parent)
    : TapArea(parent)
    , m_face(new FaceCircle(44, false, this))
    , m_faceLoader(new CellImageLoader(m_face))
    , m_name(new ElidedLabel(this))
    , m_count(new QLabel(this))
    , m_trailing(new PersonMenuOrProgress(0, this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(m_face);
    for (auto [label, font, color] : {std::tuple{m_name, Fonts::weighted(Fonts::callout(), QFont::Medium),
                                                 Palette::textSecondary()},
                                      std::tuple{m_count, Fonts::caption(), Palette::textMuted()}}) {
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        // Mouse events pass through the text to the row, so a click on the name or the count opens
        // the person too.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    row->addWidget(m_name);
    row->addStretch(1);
    row->addWidget(m_count);
    row->addWidget(m_trailing);

    connect(this, &TapArea::clicked, this, [this] { emit openRequested(m_state.person); });
    connect(m_trailing, &PersonMenuOrProgress::menuRequested, this,
            [this](const QPoint& at) { emit actionsRequested(m_state.person, at); });
}

void PersonListRow::bind(const PersonCellState& state)
{
    m_state = state;
    const PersonRecord& person = state.person;
    setAccessibleName(shownPersonName(person.name));
    // Both cases set the trailing control, because a recycled row may still show the spinner of
    // the person it held before.
    if (state.isExporting)
        m_trailing->showProgress(state.progressText);
    else
        m_trailing->showMenuButton();
    m_face->showFace(*m_faceLoader, m_images, person);
    m_name->setText(person.name);
    m_count->setText(PeopleTexts::cardPhotosText(state.photoCount));
}

void PersonListRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The children paint after their parent, so face, texts and button lie on top of this fill.
    painter.fillPath(Shapes::continuousRoundedRect(rect(), 10), Palette::surfaceSubtle());
}
