/*
 * Holds the fixed table of suggested folder kinds and turns an entry's key into a starting
 * directory. Two keys have branches of their own and any other key falls through to the
 * removable-drive folder, so a new kind with a different starting place needs its own branch.
 */
#include "dashboard/QuickSourceCategory.h"

#include <QDir>
#include <QStandardPaths>

std::optional<QString> QuickSourceCategory::suggestedDirectory(const QString& volumesRoot) const
{
    if (key == u"doc") {
        const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            return std::nullopt;
        return documents.first();
    }
    if (key == u"home_d")
        return QDir::homePath();
    if (volumesRoot.isEmpty())
        return std::nullopt;
    return volumesRoot;
}

const QList<QuickSourceCategory>& QuickSourceCategory::all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<QuickSourceCategory> categories{
        {QStringLiteral("doc"), QStringLiteral("doc"), QStringLiteral("Documents")},
        {QStringLiteral("home_d"), QStringLiteral("home_d"), QStringLiteral("Home")},
        {QStringLiteral("external"), QStringLiteral("external"), QStringLiteral("External Drive")},
    };
    return categories;
}
