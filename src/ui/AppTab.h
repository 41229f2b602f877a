#pragma once

#include <QList>
#include <QString>

#include <optional>

// The screens of the sidebar, in sidebar order.
enum class AppTab { dashboard, people, library, similarFaces, duplicates, settings };

QString rawValue(AppTab tab);
// Exact and case-sensitive; any other text gives nothing.
std::optional<AppTab> appTab(const QString& rawValue);
const QList<AppTab>& allAppTabs();
// The sidebar title (People's row carries the product name) and its symbol.
QString title(AppTab tab);
QString symbol(AppTab tab);

inline size_t qHash(AppTab tab, size_t seed = 0)
{
    return qHash(rawValue(tab), seed);
}
