/*
 * Assembles the support key from a symbol, a caption and a number, and links it to the shared
 * SupportContact. The number on display is refreshed whenever that object reports a change, and
 * the link is read only at the moment of the click. The first show event starts the lookup, so
 * building the button alone causes no request.
 */
#include "app/sidebar/SupportButton.h"

#include "app/web/SupportContact.h"
#include "ui/desktop/DesktopOpening.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>


namespace {

QLabel* chatBubble(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(34, 34);
    QSvgRenderer renderer(QStringLiteral(":/images/WhatsApp.svg"));
    // When the image cannot be read, the empty label keeps its 34 points and the texts stay in
    // place.
    if (renderer.isValid()) {
        const qreal dpr = parent->devicePixelRatioF();
        // At a pixel ratio of 1.5 the image is drawn 51 pixels wide and still shown at 34 points.
        QPixmap pixmap(QSize(34, 34) * dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(dpr);
        label->setPixmap(pixmap);
    }
    return label;
}

} // namespace

// The three services are held by reference, so they must outlive the button.
SupportButton::SupportButton(SupportContact& support, DesktopIntegration& desktop, Presenter& presenter, QWidget* parent)
    : RaisedButton(12, 4, parent)
    , m_support(support)
    , m_desktop(desktop)
    , m_presenter(presenter)
    , m_number(new FitLabel(support.display(), this))
{
    setToolTip(QStringLiteral("Chat with us on WhatsApp"));
    setAccessibleName(QStringLiteral("Contact support"));

    auto* row = new QHBoxLayout(this);
    // The label's own padding, plus the base's depth at the bottom.
    row->setContentsMargins(8, 8, 12, 8 + depth());
    row->setSpacing(8);
    row->addWidget(chatBubble(this));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* caption = new QLabel(QStringLiteral("Contact support"), this);
    caption->setFont(Fonts::system(11));
    QPalette muted = caption->palette();
    muted.setColor(QPalette::WindowText, Palette::textMuted());
    caption->setPalette(muted);
    texts->addWidget(caption);
    m_number->setFont(Fonts::system(12.5, QFont::DemiBold));
    m_number->setTextColor(Palette::textPrimary());
    m_number->setMinimumScaleFactor(0.8);
    texts->addWidget(m_number);
    row->addLayout(texts, 1);
    row->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), 10, Palette::textFaint(), this));

    // Mouse events pass through the labels to the button, so pressing on the text presses the key.
    // This has to follow the creation of the children, since findChildren() sees only those that
    // exist.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set by name, so it holds whether or not FitLabel is a QLabel.
    m_number->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The text is read from SupportContact again, just as at construction, so both paths show the
    // same format.
    connect(&support, &SupportContact::numberChanged, this, [this] { m_number->setText(m_support.display()); });
    connect(this, &QAbstractButton::clicked, this, &SupportButton::openChat);
}

QString SupportButton::shownNumber() const
{
    return m_number->text();
}

void SupportButton::showEvent(QShowEvent* event)
{
    RaisedButton::showEvent(event);
    // Show events recur each time the sidebar reappears; the flag lets this button ask once.
    if (m_refreshStarted)
        return;
    m_refreshStarted = true;
    // SupportContact asks the service only on its first refresh in a run.
    m_support.refresh();
}

void SupportButton::openChat()
{
    const QUrl link = m_support.chatLink();
    // Without a valid link the click has no effect and no message appears.
    if (!link.isValid())
        return;
    DesktopOpening::openOrTell(m_desktop, m_presenter, link);
}
