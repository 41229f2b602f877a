#include "app/shell/Screens.h"

#include "dashboard/DashboardView.h"
#include "dashboard/settings/SettingsView.h"
#include "people/PeopleGridView.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands where a screen will go until that screen is built.
QWidget* placeholder(AppTab tab, const QString& line, QWidget* parent)
{
    auto* screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("screen-") + rawValue(tab));
    auto* column = new QVBoxLayout(screen);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(6);
    const QString heading = tab == AppTab::people ? QStringLiteral("People") : title(tab);
    auto* titleLabel = new QLabel(heading, screen);
    titleLabel->setFont(Fonts::bold(Fonts::title()));
    titleLabel->setAlignment(Qt::AlignCenter);
    QPalette pal = titleLabel->palette();
    pal.setColor(QPalette::WindowText, Palette::textPrimary());
    titleLabel->setPalette(pal);
    auto* lineLabel = new QLabel(line, screen);
    lineLabel->setFont(Fonts::body());
    lineLabel->setAlignment(Qt::AlignCenter);
    pal.setColor(QPalette::WindowText, Palette::textMuted());
    lineLabel->setPalette(pal);
    column->addWidget(titleLabel);
    column->addWidget(lineLabel);
    return screen;
}

} // namespace

QWidget* makeScreen(AppTab tab, const ScreenEnvironment& environment, QWidget* parent)
{
    Q_UNUSED(environment);
    switch (tab) {
    case AppTab::dashboard:
        return new DashboardView(environment, parent);
    case AppTab::people:
        return new PeopleGridView(environment, parent);
    case AppTab::library:
        return placeholder(tab, QStringLiteral("Your photos by source and month will appear here."), parent);
    case AppTab::similarFaces:
        return placeholder(tab, QStringLiteral("Searching by a face will be possible here."), parent);
    case AppTab::duplicates:
        return placeholder(tab, QStringLiteral("Duplicate and similar photos will appear here."), parent);
    case AppTab::settings:
        return new SettingsView(environment, parent);
    }
    return placeholder(tab, {}, parent);
}
