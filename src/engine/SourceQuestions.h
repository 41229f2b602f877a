#pragma once

#include "platform/desktop/Presenter.h"
#include "services/records/FaceRecord.h"
#include "services/records/PersonRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the user is asked or told before a change to a folder source would take photos, and
// with them named people, out of Trelvane. In a question, button 0 goes ahead; button 1,
// Cancel, is the default and changes nothing.
namespace SourceQuestions {

inline constexpr int goAhead = 0;

// Before a source is reconnected to a folder that lacks some of its photos: those stay
// until the next scan, which removes them.
AlertRequest reconnect(const QString& oldName, const QString& newName, int missingPhotos,
                       const QStringList& namedPeople);

// Before a source is removed whose photos carry named people seen on no other photo.
AlertRequest remove(const QString& name, int photos, const QStringList& namedPeople);

// Why a source was not reconnected to `folder`: that folder already is another source.
AlertRequest alreadyASource(const QString& folder, const QString& reconnecting);

// The named people whose every face is on one of `photos`: they leave with those photos.
QStringList namedPeopleOnlyOn(const QSet<QString>& photos, const QList<FaceRecord>& faces,
                              const QList<PersonRecord>& persons);

} // namespace SourceQuestions
