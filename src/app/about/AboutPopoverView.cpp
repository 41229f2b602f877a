/*
 * Builds the whole card once, in the constructor, as one column running from the header to the
 * footer; nothing in it is updated afterwards. File-local helpers make the labels, shapes and
 * rows, and a click on a label inside a link falls through to the TapArea around it. Link clicks
 * go through one shared function to DesktopOpening, while the close button only emits
 * closeRequested() and leaves hiding the card to the listener. The mouse and wheel handlers at the
 * end stop whatever no child has taken.
 */
#include "app/about/AboutPopoverView.h"

#include "platform/log/AppLinks.h"
#include "ui/desktop/DesktopOpening.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TapArea.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel* text(const QString& content, const QFont& font, const QColor& color, QWidget* parent, bool wraps = false)
{
    auto* label = new QLabel(content, parent);
    // By default QLabel guesses the format from the content, so a name such as "<b>X</b>" would
    // appear as a bold X instead of as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Hit testing skips the label, so inside a link the TapArea itself is the widget under the
    // pointer.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A shape filled with one colour behind whatever its layout holds.
class FilledShape : public QWidget {
public:
    // A circle is drawn as a capsule, which is round only in a square widget such as the 26 by 26
    // badge; a wider one would become a pill.
    enum class Kind { rounded, circle, line };
    FilledShape(Kind kind, QColor fill, qreal radius, QWidget* parent)
        : QWidget(parent), m_kind(kind), m_fill(std::move(fill)), m_radius(radius)
    {
        // The attribute also covers a widget's children, so only the childless line sets it here.
        // A shape that holds a layout gets it where its maker asks for it, as the close button's
        // face does.
        setAttribute(Qt::WA_TransparentForMouseEvents, kind == Kind::line);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (m_kind == Kind::line)
            painter.fillRect(r, m_fill);
        else if (m_kind == Kind::circle)
            painter.fillPath(Shapes::capsule(r), m_fill);
        else
            painter.fillPath(Shapes::continuousRoundedRect(r, m_radius), m_fill);
    }

private:
    Kind m_kind;
    QColor m_fill;
    // Read for Kind::rounded alone; lines and circles pass 0.
    qreal m_radius;
};

QWidget* divider(QWidget* parent)
{
    auto* line = new FilledShape(FilledShape::Kind::line, Palette::placeholder(), 0, parent);
    // An empty widget has no size hint, so without a fixed height the column could stretch the
    // line or squeeze it away.
    line->setFixedHeight(1);
    return line;
}

QWidget* appIcon(QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setFixedSize(52, 52);
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull()) {
        // At a device ratio of 2 this asks for up to 104 by 104 pixels, shown at 52 by 52 points,
        // so the icon stays sharp.
        icon->setPixmap(appIcon.pixmap(QSize(52, 52), parent->devicePixelRatioF()));
        return icon;
    }
    // No application icon: the accent tile stands in at the same size.
    const qreal dpr = parent->devicePixelRatioF();
    // The tile is allocated in device pixels, 78 by 78 at a ratio of 1.5. Setting the ratio before
    // the painter opens lets the drawing below keep to 52 by 52 coordinates.
    QPixmap tile(QSize(52, 52) * dpr);
    tile.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, and the corners outside the rounded path are never
    // painted, so they have to be cleared first.
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, 52, 52);
    painter.fillPath(Shapes::continuousRoundedRect(r, 14), Palette::accentGradient(r));
    // Painting has to end before the label takes its copy of the pixmap.
    painter.end();
    icon->setPixmap(tile);
    // Set on the fallback alone, so looking up this name tells whether the application icon was
    // missing.
    icon->setObjectName(QStringLiteral("gradientTile"));
    return icon;
}

QWidget* featureRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(12);
    auto* badge = new FilledShape(FilledShape::Kind::circle, Palette::accentSoft(), 0, row);
    badge->setFixedSize(26, 26);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new SymbolLabel(symbol, 13, Palette::accent(), badge));
    // Centred, so the badge stays in the middle of the row when the subtitle wraps and makes the
    // row taller.
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(title, Fonts::bold(Fonts::caption()), Palette::textPrimary(), row));
    texts->addWidget(text(subtitle, Fonts::caption2(), Palette::textMuted(), row, true));
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

AboutPopoverView::AboutPopoverView(DesktopIntegration& desktop, Presenter& presenter, AboutInfo info, QDate today,
                                   QWidget* parent)
    : QWidget(parent)
    , m_desktop(desktop)
    , m_presenter(presenter)
{
    // The fixed width is what the wrapping texts wrap against: 360 less two margins of 14 leaves
    // 332 points. The height is left open and follows from the wrapped lines.
    setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Each link's click handler keeps its own copy of this function. It captures the view, which
    // is also the context object of those connections, so they end with the view.
    auto open = [this](const QUrl& url) { DesktopOpening::openOrTell(m_desktop, m_presenter, url); };

    // 1. Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(appIcon(this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(text(info.appName, Fonts::system(18, QFont::Bold), Palette::textPrimary(), this));
    // Both values go in with one arg() call, giving "Version 1.0 (1)" for 1.0 and 1. Chained calls
    // would also replace a "%2" that happened to stand inside the version.
    titles->addWidget(text(QStringLiteral("Version %1 (%2)").arg(info.appVersion, info.buildNumber), Fonts::caption(),
                           Palette::textMuted(), this));
    // Takes up the spare height, so name and version stay at the top beside the taller icon.
    titles->addStretch(1);
    header->addLayout(titles, 1);
    auto* close = new TapArea(this);
    close->setObjectName(QStringLiteral("aboutClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFixedSize(22, 22);
    auto* closeLayout = new QHBoxLayout(close);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    auto* closeFace = new FilledShape(FilledShape::Kind::circle, Palette::fieldBackground(), 0, close);
    // Makes the face and the symbol in it transparent to the mouse, so a click anywhere in the 22
    // by 22 square reaches the button.
    closeFace->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* faceLayout = new QHBoxLayout(closeFace);
    faceLayout->setContentsMargins(0, 0, 0, 0);
    faceLayout->addWidget(new SymbolLabel(QStringLiteral("xmark"), 9, Palette::textMuted(), closeFace));
    closeLayout->addWidget(closeFace);
    // The view does not hide or delete itself: the overlay answers by clearing the shared flag,
    // and the card lives on until its fade-out ends.
    connect(close, &QAbstractButton::clicked, this, &AboutPopoverView::closeRequested);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // 2-3. Description.
    column->addWidget(divider(this));
    auto* description = new QVBoxLayout;
    description->setSpacing(4);
    description->addWidget(text(QStringLiteral("Smart face detection. Organized memories. 100% private."),
                                Fonts::bold(Fonts::subheadline()), Palette::textPrimary(), this, true));
    description->addWidget(text(QStringLiteral("Trelvane helps you find, organize, and manage your photos with powerful "
                                               "face recognition technology \u2014 all on your computer."),
                                Fonts::caption(), Palette::textMuted(), this, true));
    column->addLayout(description);

    // 4. Features.
    struct Feature {
        // Plain character pointers let the table be constexpr; they become QString only when the
        // rows are built.
        const char* symbol;
        const char* title;
        const char* subtitle;
    };
    static constexpr Feature features[] = {
        {"viewfinder", "Face Detection", "Accurately detect faces in your photos."},
        {"person.2.fill", "Organize & Group", "Group photos by person for easy browsing."},
        {"square.on.square", "Find Duplicates", "Find and remove duplicates to free up space."},
        {"magnifyingglass", "Similar Face Search", "Find similar faces and never miss a memory."},
    };
    auto* featureList = new QVBoxLayout;
    featureList->setSpacing(0);
    for (const Feature& f : features) {
        // Comparing addresses finds the first entry without a counter. A divider precedes each
        // later row, so four features get three dividers and none at either end.
        if (&f != &features[0])
            featureList->addWidget(divider(this));
        featureList->addWidget(featureRow(QString::fromLatin1(f.symbol), QString::fromUtf8(f.title),
                                          QString::fromUtf8(f.subtitle), this));
    }
    column->addLayout(featureList);

    // 5. Privacy.
    auto* privacy = new FilledShape(FilledShape::Kind::rounded, Palette::withOpacity(Palette::success(), 0.10), 8, this);
    auto* privacyRow = new QHBoxLayout(privacy);
    privacyRow->setContentsMargins(10, 10, 10, 10);
    privacyRow->setSpacing(12);
    privacyRow->addWidget(new SymbolLabel(QStringLiteral("checkmark.shield.fill"), 20, Palette::success(), privacy));
    auto* privacyTexts = new QVBoxLayout;
    privacyTexts->setSpacing(2);
    privacyTexts->addWidget(text(QStringLiteral("Your Photos Stay Private"), Fonts::bold(Fonts::caption()),
                                 Palette::success(), privacy));
    // The wording follows the build: it denies any connection only if no web service is named.
    // Another use of the network would make either text untrue, so it would have to be reflected
    // here.
    const QString privacyStatement = info.goesOnline
        ? QStringLiteral("Photos and face data never leave this computer. Only the update check and the support "
                         "number lookup use the internet.")
        : QStringLiteral("Photos and face data never leave this computer. Trelvane itself never connects to the "
                         "internet.");
    privacyTexts->addWidget(text(privacyStatement,
                                 Fonts::caption2(), Palette::withOpacity(Palette::textSecondary(), 0.8), privacy, true));
    privacyRow->addLayout(privacyTexts, 1);
    column->addWidget(privacy);

    // 6-7. Links.
    column->addWidget(divider(this));
    auto* contact = new QHBoxLayout;
    contact->setSpacing(0);
    // Capturing by reference is enough for this helper, because it runs only while the constructor
    // does.
    auto linkCell = [&](const QString& symbol, const QString& title, const QUrl& url) {
        auto* cell = new TapArea(this);
        cell->setAccessibleName(title);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(new SymbolLabel(symbol, 16, Palette::accent(), cell), 0, Qt::AlignHCenter);
        stack->addWidget(text(title, Fonts::bold(Fonts::caption2()), Palette::textPrimary(), cell), 0, Qt::AlignHCenter);
        // The click comes after the constructor has returned, so the function and the address are
        // captured by value; references to them would dangle.
        connect(cell, &QAbstractButton::clicked, this, [open, url] { open(url); });
        // Equal stretch gives both cells the same share of the row, and each centres its symbol
        // and title within its share.
        contact->addWidget(cell, 1);
    };
    linkCell(QStringLiteral("globe"), QStringLiteral("Website"), AppLinks::website());
    linkCell(QStringLiteral("envelope.fill"), QStringLiteral("Contact"), AppLinks::supportEmail());
    column->addLayout(contact);

    auto* legal = new QHBoxLayout;
    legal->setSpacing(6);
    // This stretch and the one after the last link share the spare width, which keeps the links
    // and the dot between them centred as a group.
    legal->addStretch(1);
    auto legalLink = [&](const QString& title, const QUrl& url) {
        auto* link = new TapArea(this);
        link->setAccessibleName(title);
        auto* l = new QHBoxLayout(link);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(text(title, Fonts::bold(Fonts::caption2()), Palette::textPrimary(), link));
        connect(link, &QAbstractButton::clicked, this, [open, url] { open(url); });
        legal->addWidget(link);
    };
    legalLink(QStringLiteral("Privacy Policy"), AppLinks::privacyPolicy());
    legal->addWidget(text(QStringLiteral("\u00B7"), Fonts::caption2(), Palette::textMuted(), this));
    legalLink(QStringLiteral("Terms of Use"), AppLinks::terms());
    legal->addStretch(1);
    column->addLayout(legal);

    // 8. Footer.
    auto* footer = text(QStringLiteral("\u00A9 %1 Trelvane. All rights reserved.").arg(today.year()), Fonts::caption2(),
                        Palette::textMuted(), this);
    // The year is taken from the constructor's date argument, so a caller can fix it: any day in
    // 2031 gives "2031". It is not read again while the card stays open over New Year.
    footer->setObjectName(QStringLiteral("aboutFooter"));
    footer->setAlignment(Qt::AlignHCenter);
    column->addWidget(footer);
}

void AboutPopoverView::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass draws no background of its own. The full square is filled here,
    // since the rounded frame comes from the graphics effect the overlay puts on the card.
    QPainter(this).fillRect(rect(), Palette::card());
}

void AboutPopoverView::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler ignores the press, which is what would pass it to the parent.
    event->accept();
}

void AboutPopoverView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void AboutPopoverView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void AboutPopoverView::wheelEvent(QWheelEvent* event)
{
    // A wheel turn over the card ends here instead of travelling up to the parent.
    event->accept();
}
