/*
 * Switches between two pages in one place: a menu button and a spinner with a text. Both pages are
 * built once in the constructor and stay alive, so showMenuButton() and showProgress() only change
 * which one the stack shows.
 */
#include "people/PersonMenuOrProgress.h"

#include "ui/kit/Spinner.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTransform>

PersonMenuOrProgress::PersonMenuOrProgress(int buttonPadding, QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_button(new TapArea(this))
    , m_progress(new QWidget(this))
    , m_progressLabel(new QLabel(m_progress))
{
    m_button->setAccessibleName(QStringLiteral("Actions"));
    m_button->setFocusPolicy(Qt::NoFocus);
    auto* buttonRow = new QHBoxLayout(m_button);
    buttonRow->setContentsMargins(buttonPadding, buttonPadding, buttonPadding, buttonPadding);
    auto* glyph = new QLabel(m_button);
    const QPixmap dots = Icons::pixmap(QStringLiteral("ellipsis"), 14, Palette::textMuted(), devicePixelRatioF());
    // A quarter turn stands the horizontal row of dots upright.
    glyph->setPixmap(dots.transformed(QTransform().rotate(90)));
    buttonRow->addWidget(glyph);
    // The point is worked out at the click, so it follows the button when the row has moved.
    // QRect::bottomLeft() lies on the last pixel row inside: y is 21 for a height of 22.
    connect(m_button, &TapArea::clicked, this,
            [this] { emit menuRequested(m_button->mapToGlobal(m_button->rect().bottomLeft())); });

    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(4, 4, 4, 4);
    progressRow->setSpacing(4);
    auto* spinner = new Spinner(Spinner::Size::small, m_progress);
    spinner->setColor(Palette::textMuted());
    progressRow->addWidget(spinner);
    m_progressLabel->setFont(Fonts::system(9, QFont::Medium));
    QPalette pal = m_progressLabel->palette();
    pal.setColor(QPalette::WindowText, Palette::textMuted());
    m_progressLabel->setPalette(pal);
    progressRow->addWidget(m_progressLabel);

    m_stack->setContentsMargins(0, 0, 0, 0);
    // The first page added to a QStackedLayout becomes the current one, so the button shows until
    // showProgress() is called.
    m_stack->addWidget(m_button);
    m_stack->addWidget(m_progress);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PersonMenuOrProgress::showMenuButton()
{
    m_stack->setCurrentWidget(m_button);
}

void PersonMenuOrProgress::showProgress(const QString& text)
{
    m_progressLabel->setText(text);
    m_stack->setCurrentWidget(m_progress);
}

bool PersonMenuOrProgress::isShowingProgress() const
{
    return m_stack->currentWidget() == m_progress;
}

// Gives the last text set, even after the menu button is back; isShowingProgress() tells whether
// it is on screen.
QString PersonMenuOrProgress::progressText() const
{
    return m_progressLabel->text();
}
