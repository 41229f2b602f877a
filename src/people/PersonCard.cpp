/*
 * Builds a card's widgets once and refills them for whichever person the card is given. The
 * constructor lays out labels without texts, the thumbnails and the button; bind() then copies the
 * state it gets and writes it into them. That copy is also what the click handlers send out, so a
 * card has to be bound before a click can name a person. The face and the thumbnails load through
 * one shared image service, and the card itself paints just its background and border.
 */
#include "people/PersonCard.h"

#include "people/FaceCircle.h"
#include "people/MiniThumbnail.h"
#include "people/PeopleTexts.h"
#include "people/PersonMenuOrProgress.h"
#include "people/RankBadge.h"
#include "services/records/PersonName.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/CellImageLoader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel* textLabel(const QFont& font, const QColor& color, QWidget* parent, bool elided = false)
{
    auto* label = elided ? makeElidedTextLabel({}, font, color, parent) : makeTextLabel({}, font, color, parent);
    // Mouse events go to the area below as if the label were not there, so a press on the text
    // counts as a press on the card or button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The "View Photos" and remainder backgrounds: a filled rounded rectangle.
class FilledTap : public TapArea {
public:
    FilledTap(QColor fill, qreal radius, QWidget* parent)
        : TapArea(parent), m_fill(fill), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(rect(), m_radius), m_fill);
    }

private:
    QColor m_fill;
    qreal m_radius;
};

// Fills a rounded background and then lets QLabel draw its text on top.
class RemainderLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(rect(), 5), Palette::placeholder());
        // The painter has to end here, because QLabel opens its own on the same widget and only
        // one may be active at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// The class declares m_face ahead of m_faceLoader, and that order must stay, because the loader's
// initializer uses the face.
PersonCard::PersonCard(QWidget* parent)
    : TapArea(parent)
    , m_rank(new RankBadge(this))
    , m_trailing(new PersonMenuOrProgress(4, this))
    , m_face(new FaceCircle(64, true, this))
    , m_faceLoader(new CellImageLoader(m_face))
    , m_name(textLabel(Fonts::weighted(Fonts::caption(), QFont::DemiBold), Palette::textSecondary(), this, true))
    , m_count(textLabel(Fonts::system(10), Palette::textMuted(), this))
    , m_remainder(new RemainderLabel(this))
    , m_viewPhotos(new FilledTap(Palette::accentSoft(), 7, this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->addWidget(m_rank, 0, Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(m_trailing, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(m_face, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name->setAlignment(Qt::AlignHCenter);
    m_count->setAlignment(Qt::AlignHCenter);
    texts->addWidget(m_name);
    texts->addWidget(m_count);
    column->addLayout(texts);

    auto* strip = new QHBoxLayout;
    strip->setSpacing(5);
    // One thumbnail per place in the strip is made up front. bind() shows and hides these and
    // creates none, so a shorter list would drop photos.
    for (int i = 0; i < PhotoStrip::shownCount; ++i) {
        auto* thumbnail = new MiniThumbnail(this);
        m_strip.append(thumbnail);
        strip->addWidget(thumbnail);
    }
    // This label does not come from textLabel(), so its font, colour and mouse transparency are
    // set here. QLabel draws plain text in the palette's WindowText colour.
    m_remainder->setFixedSize(22, 22);
    m_remainder->setAlignment(Qt::AlignCenter);
    m_remainder->setFont(Fonts::system(9, QFont::Bold));
    m_remainder->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = m_remainder->palette();
    pal.setColor(QPalette::WindowText, Palette::textMuted());
    m_remainder->setPalette(pal);
    strip->addWidget(m_remainder);
    // Hidden thumbnails take no room in the layout, so the stretch keeps a short strip packed at
    // its leading edge.
    strip->addStretch(1);
    column->addLayout(strip);

    auto* viewRow = new QHBoxLayout(m_viewPhotos);
    viewRow->setContentsMargins(0, 6, 0, 6);
    QLabel* viewText = textLabel(Fonts::system(11, QFont::DemiBold), Palette::accent(), m_viewPhotos);
    viewText->setText(QStringLiteral("View Photos"));
    viewText->setAlignment(Qt::AlignCenter);
    viewRow->addWidget(viewText);
    m_viewPhotos->setAccessibleName(QStringLiteral("View Photos"));
    m_viewPhotos->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_viewPhotos);

    // The handlers read m_state at the click and not when connected, so a recycled card reports
    // the person bound last.
    connect(this, &TapArea::clicked, this, [this] { emit openRequested(m_state.person); });
    connect(m_viewPhotos, &TapArea::clicked, this, [this] { emit openRequested(m_state.person); });
    connect(m_trailing, &PersonMenuOrProgress::menuRequested, this,
            [this](const QPoint& at) { emit actionsRequested(m_state.person, at); });
}

QList<MiniThumbnail*> PersonCard::stripThumbnails() const
{
    return m_strip;
}

void PersonCard::bind(const PersonCellState& state)
{
    m_state = state;
    const PersonRecord& person = state.person;
    setAccessibleName(shownPersonName(person.name));
    m_rank->setRank(state.rank);
    // Both branches are needed, since a recycled card may still show the other one from its
    // previous person.
    if (state.isExporting)
        m_trailing->showProgress(state.progressText);
    else
        m_trailing->showMenuButton();

    m_face->showFace(*m_faceLoader, m_images, person);
    m_face->setBadgeText(QString::number(state.photoCount));
    m_name->setText(person.name);
    m_count->setText(PeopleTexts::cardPhotosText(state.photoCount));

    // With 12 photos, three of them in firstPhotos, all three thumbnails show and the remainder is
    // 9. With 2 photos the third thumbnail is hidden, the remainder is 0 and its badge is hidden
    // too.
    const PhotoStrip strip = PhotoStrip::of(state.firstPhotos, state.photoCount);
    for (int i = 0; i < m_strip.size(); ++i) {
        m_strip[i]->setVisible(i < strip.shown.size());
        if (i < strip.shown.size())
            m_strip[i]->showPhoto(strip.shown[i], m_images);
    }
    m_remainder->setVisible(strip.remainder >= 1);
    m_remainder->setText(PeopleTexts::stripRemainderText(strip.remainder));
}

void PersonCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole border inside
    // the widget instead of cutting off its outer half.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Shapes::continuousRoundedRect(frame, 12);
    painter.fillPath(shape, Palette::card());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}
