/*
 * Puts two icon buttons in a right-aligned row and wires their clicks: one opens the help link
 * through the desktop, the other flips the presented flag in the shared About state, so nothing
 * here draws the card itself.
 */
#include "app/shell/HeaderControls.h"

#include "app/about/AboutPopoverState.h"
#include "platform/log/AppLinks.h"
#include "ui/desktop/DesktopOpening.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/TapArea.h"

#include <QHBoxLayout>

namespace {

TapArea* iconButton(const QString& symbol, const QString& tooltip, QWidget* parent)
{
    auto* button = new TapArea(parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(18, 18);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbol, 17, Palette::textMuted(), button));
    return button;
}

} // namespace

HeaderControls::HeaderControls(AboutPopoverState& state, DesktopIntegration& desktop, Presenter& presenter,
                               QWidget* parent)
    : QWidget(parent)
    , m_help(iconButton(QStringLiteral("questionmark.circle"), QStringLiteral("Help"), this))
    , m_about(iconButton(QStringLiteral("info.circle"), QStringLiteral("About Trelvane"), this))
{
    // The two 18-point buttons, the 12 between them and the right margin of 4 take 52 of the 210;
    // the stretch takes the other 158.
    setFixedSize(210, 28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(12);
    row->addStretch(1);
    row->addWidget(m_help, 0, Qt::AlignVCenter);
    row->addWidget(m_about, 0, Qt::AlignVCenter);

    // Both lambdas keep references, so desktop, presenter and state must outlive this widget,
    // whose destruction ends the connections.
    connect(m_help, &QAbstractButton::clicked, this,
            [&desktop, &presenter] { DesktopOpening::openOrTell(desktop, presenter, AppLinks::help()); });
    connect(m_about, &QAbstractButton::clicked, this, [&state] { state.setIsPresented(!state.isPresented()); });
}
