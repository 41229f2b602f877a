/*
 * Decides which source the Library screen shows and words its menu, banner and counts, as plain
 * functions without state. Selection and lookup compare raw labels, while some texts pass the
 * label through displayedSourceLabel first, so a text made here must not serve as a lookup key.
 */
#include "library/LibrarySources.h"

#include "services/records/PhotoIdentifier.h"
#include "ui/kit/Texts.h"

namespace LibrarySources {

// Returns a copy, so the result stays usable after the list changes.
std::optional<FolderSource> folderSourceNamed(const QString& label, const QList<FolderSource>& sources)
{
    for (const FolderSource& source : sources) {
        if (source.name == label)
            return source;
    }
    return std::nullopt;
}

std::optional<FolderSource> sourceNeedingReconnect(const QString& label, const QList<FolderSource>& sources,
                                                   const QSet<QUuid>& needingReconnect)
{
    auto source = folderSourceNamed(label, sources);
    // The label only finds the source; lost access is recorded by id. A label that no folder
    // source carries gives nothing.
    if (source && needingReconnect.contains(source->id))
        return source;
    return std::nullopt;
}

std::optional<QString> validatedSelection(const std::optional<QString>& selected, const QStringList& labels)
{
    // With B selected, the labels A and C give A, and A, B and C keep B. An empty list clears the
    // selection, for which menuButtonText has its own text.
    if (selected && labels.contains(*selected))
        return selected;
    if (labels.isEmpty())
        return std::nullopt;
    return labels.first();
}

QString menuRowText(const QString& label, int photoCount)
{
    return PhotoIdentifier::displayedSourceLabel(label) + QStringLiteral(" \u2014 ") + countText(photoCount) + QStringLiteral(" photos");
}

QString reconnectMenuRowText(const QString& label, SourceConnection::Absence why)
{
    // Only a drive known to be absent is called not connected; any other reason asks for a
    // reconnect.
    return label
        + (why == SourceConnection::Absence::driveNotConnected ? QStringLiteral(" \u2014 not connected")
                                                               : QStringLiteral(" \u2014 needs reconnect"));
}

QString menuButtonText(const std::optional<QString>& selected, int photoCount)
{
    if (!selected)
        return QStringLiteral("Select Source");
    return PhotoIdentifier::displayedSourceLabel(*selected) + QStringLiteral(" \u00B7 ") + countText(photoCount);
}

QString lostAccessText(const FolderSource& source, SourceConnection::Absence why)
{
    // There is no default case, so a compiler can point out a value added to Absence later. Until
    // it gets its own text, such a value falls through to the general one below, which offers both
    // remedies.
    switch (why) {
    case SourceConnection::Absence::driveNotConnected:
        return source.name + QStringLiteral(" is not connected \u2014 its photos are kept. Connect its drive to see them again.");
    case SourceConnection::Absence::unreachable:
        break;
    }
    return source.name + QStringLiteral(" can't be reached \u2014 its photos are kept. Connect its drive, or reconnect "
                                        "its folder if it moved, to see them again.");
}

QString unavailableText(const QString& label)
{
    return QLatin1Char('"') + label + QStringLiteral("\" isn't connected right now, so its photos can't be shown.");
}

QString monthCountText(int count)
{
    return countText(count) + QStringLiteral(" items");
}

QString sourceSymbol(const std::optional<QString>& label)
{
    // The first test guards the dereference and also gives the folder symbol when nothing is
    // selected.
    if (label && *label == PhotoIdentifier::photosLibrarySourceLabel)
        return QStringLiteral("photo.on.rectangle.angled");
    return QStringLiteral("folder");
}

} // namespace LibrarySources
