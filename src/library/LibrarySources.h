#pragma once

#include "engine/SourceConnection.h"
#include "services/records/FolderSource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The Library screen's source choice and its texts, apart from any widget.
namespace LibrarySources {

// The first folder source named exactly `label`, in list order.
std::optional<FolderSource> folderSourceNamed(const QString& label, const QList<FolderSource>& sources);
// The source `label` stands for when it has lost access; nothing otherwise.
std::optional<FolderSource> sourceNeedingReconnect(const QString& label, const QList<FolderSource>& sources,
                                                   const QSet<QUuid>& needingReconnect);
// The selection after the list of labels changed: kept while listed, else the first label.
std::optional<QString> validatedSelection(const std::optional<QString>& selected, const QStringList& labels);

QString menuRowText(const QString& label, int photoCount);
QString reconnectMenuRowText(const QString& label, SourceConnection::Absence why);
// "Select Source" without a selection.
QString menuButtonText(const std::optional<QString>& selected, int photoCount);
// The banner's line for a source out of reach, in words that fit why.
QString lostAccessText(const FolderSource& source, SourceConnection::Absence why);
QString unavailableText(const QString& label);
QString monthCountText(int count);
// The symbol of a source: the photo library's own, a folder for any other label.
QString sourceSymbol(const std::optional<QString>& label);

} // namespace LibrarySources
