/*
 * Serves what the sidebar needs to know about a screen from one static table. Lookups by tab index
 * the table directly, the lookup by raw text scans it, and the list of tabs is copied from it
 * once, on first use.
 */
#include "ui/AppTab.h"

namespace {

struct TabInfo {
    AppTab tab;
    const char* raw;
    const char* title;
    const char* symbol;
};

// Rows must follow the enum's declaration order, because info() uses the enumerator's value as the
// index: similarFaces is 3 and reads the fourth row. This order is also the one allAppTabs()
// returns.
constexpr TabInfo tabs[] = {
    {AppTab::dashboard, "dashboard", "Dashboard", "square.grid.2x2"},
    {AppTab::people, "people", "Trelvane", "person.crop.circle"},
    {AppTab::library, "library", "Library", "photo.on.rectangle"},
    {AppTab::similarFaces, "similarFaces", "Similar Faces", "person.2.crop.square.stack"},
    {AppTab::duplicates, "duplicates", "Duplicates", "doc.on.doc"},
    {AppTab::settings, "settings", "Settings", "gearshape"},
};

const TabInfo& info(AppTab tab)
{
    return tabs[int(tab)];
}

} // namespace

QString rawValue(AppTab tab)
{
    return QString::fromLatin1(info(tab).raw);
}

std::optional<AppTab> appTab(const QString& rawValue)
{
    for (const TabInfo& t : tabs)
        if (rawValue == QLatin1String(t.raw))
            return t.tab;
    return std::nullopt;
}

const QList<AppTab>& allAppTabs()
{
    static const QList<AppTab> all = [] {
        QList<AppTab> list;
        for (const TabInfo& t : tabs)
            list.append(t.tab);
        return list;
    }();
    return all;
}

QString title(AppTab tab)
{
    return QString::fromUtf8(info(tab).title);
}

QString symbol(AppTab tab)
{
    return QString::fromLatin1(info(tab).symbol);
}
