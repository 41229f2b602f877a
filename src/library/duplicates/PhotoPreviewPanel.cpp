/*
 * Shows one photo as a picture with its name, its location and two buttons, or a hint when no
 * photo is chosen. The chosen identifier decides which of the two states is visible, what the text
 * getters return and whether a click emits a signal. Setting a photo fills in the texts from the
 * engine and starts the picture's loading, while painting draws whatever image is there at that
 * moment. The picture is painted straight onto the panel, above the details that the layout
 * places.
 */
#include "library/duplicates/PhotoPreviewPanel.h"

#include "engine/FullLibraryScanViewModel.h"
#include "library/duplicates/DuplicateTexts.h"
#include "services/images/ImageSourceService.h"
#include "ui/kit/ElidedTextBlock.h"
#include "library/duplicates/FilledActionButton.h"
#include "ui/scan/TextLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int previewHeight = 140;
constexpr qreal previewRadius = 10;
const QSizeF previewSize(500, 500);

FilledActionButton* panelButton(const QString& symbol, const QColor& content, const QColor& fill, QWidget* parent)
{
    auto* button = new FilledActionButton(symbol, content, fill, 8, parent);
    button->setFont(Fonts::system(11, QFont::DemiBold));
    // "Show in File Manager" is longer than the half of the panel each button gets.
    button->setMinimumScaleFactor(0.8);
    return button;
}
} // namespace

PhotoPreviewPanel::PhotoPreviewPanel(FullLibraryScanViewModel& engine, QWidget* parent)
    : QWidget(parent),
      m_engine(engine),
      m_images(std::make_unique<ImageSourceService>()),
      m_image(this),
      m_empty(new QWidget(this)),
      m_details(new QWidget(this)),
      m_name(new ElidedTextBlock(m_details)),
      m_location(new ElidedTextBlock(m_details)),
      m_view(panelButton(QStringLiteral("pencil.and.outline"), Palette::accent(), Palette::accentSoft(), m_details)),
      m_reveal(panelButton(QStringLiteral("magnifyingglass"), Palette::textSecondary(), Palette::fieldBackground(),
                           m_details))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The picture is painted in this space; a spacer gets none of the layout's spacing, so
    // the gap to the details is part of it.
    column->addSpacing(previewHeight + column->spacing());
    column->addWidget(m_details);

    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(6);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(new SymbolLabel(QStringLiteral("photo"), 26, Palette::textMuted(), m_empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(makeTextLabel(QStringLiteral("Tap a photo to preview it"), Fonts::caption(),
                                         Palette::textMuted(), m_empty),
                           0, Qt::AlignHCenter);

    m_name->setFont(Fonts::weighted(Fonts::subheadline(), QFont::DemiBold));
    m_name->setColor(Palette::textSecondary());
    m_name->setMaximumLines(2);
    m_location->setFont(Fonts::caption());
    m_location->setColor(Palette::textMuted());
    m_location->setMaximumLines(2);
    m_view->setText(QStringLiteral("View & Edit"));
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    details->addWidget(m_name);
    details->addWidget(m_location);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Equal stretch gives both buttons the same width whatever their titles: in a panel 280 wide
    // each gets (280 - 8) / 2 = 136.
    buttons->addWidget(m_view, 1);
    buttons->addWidget(m_reveal, 1);
    details->addLayout(buttons);
    // The panel starts without a photo, so the hint shows until one is set.
    m_details->hide();

    // Identifier and siblings are read at the moment of the click, so the signal carries what was
    // set last.
    connect(m_view, &QAbstractButton::clicked, this, [this] {
        if (m_identifier)
            emit viewRequested(*m_identifier, m_siblings);
    });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (m_identifier)
            emit revealRequested(*m_identifier);
    });
}

// Defined here, where ImageSourceService is a complete type, because the unique_ptr holding it
// needs that to delete it.
PhotoPreviewPanel::~PhotoPreviewPanel() = default;

void PhotoPreviewPanel::setPhoto(const std::optional<QString>& identifier, const QStringList& siblings)
{
    // Stored before the comparison below, since the siblings can change while the photo stays the
    // same.
    m_siblings = siblings;
    if (identifier == m_identifier) {
        // The same photo may have been renamed in place or moved: its texts are asked again.
        if (identifier) {
            m_name->setText(m_engine.displayName(*identifier));
            m_location->setText(m_engine.locationDescription(*identifier));
        }
        // The picture is not asked for again, so setting the same photo repeatedly costs no new
        // load.
        return;
    }
    m_identifier = identifier;
    m_details->setVisible(identifier.has_value());
    m_empty->setVisible(!identifier.has_value());
    if (!identifier) {
        // The name and location labels keep their old texts here; they are merely hidden along
        // with the details.
        m_image.clear();
        update();
        return;
    }
    m_name->setText(m_engine.displayName(*identifier));
    m_location->setText(m_engine.locationDescription(*identifier));
    // The title is made from the identifier, so it needs setting only when that changes.
    m_reveal->setText(DuplicateTexts::revealTitle(*identifier));
    m_image.show(*identifier, *m_images, previewSize);
    update();
}

QString PhotoPreviewPanel::nameText() const
{
    // Answers from the identifier first, because the label still holds the last photo's name after
    // the panel is cleared.
    return m_identifier ? m_name->text() : QString();
}

QString PhotoPreviewPanel::locationText() const
{
    return m_identifier ? m_location->text() : QString();
}

QRect PhotoPreviewPanel::previewRect() const
{
    return QRect(0, 0, width(), previewHeight);
}

void PhotoPreviewPanel::resizeEvent(QResizeEvent*)
{
    // The hint is in no layout, so it has to be fitted over the picture's space by hand at each
    // resize.
    m_empty->setGeometry(previewRect());
}

void PhotoPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = previewRect();
    const QPainterPath shape = Shapes::continuousRoundedRect(area, previewRadius);
    // The placeholder stays visible while there is no image, and beside an image whose proportions
    // differ from the area's.
    painter.fillPath(shape, Palette::placeholder());
    const QImage& image = m_image.image();
    if (image.isNull())
        return;
    painter.setClipPath(shape);
    // Fits the whole image into the area without cropping, enlarging a small one. In an area of
    // 280 by 140, an image of 400 by 300 becomes about 187 by 140 and leaves some 47 free on
    // either side.
    const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                             fitted.width(), fitted.height()),
                      image);
}
