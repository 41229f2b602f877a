#pragma once

#include "platform/desktop/Presenter.h"

#include <QString>
#include <QStringList>

// Asked before a source is reconnected to a folder that lacks some of its photos: those stay
// until the next scan, which removes them, and with them the named people on no other photo.
// Button 0 reconnects; button 1, Cancel, is the default and changes nothing.
namespace ReconnectQuestion {

AlertRequest ask(const QString& oldName, const QString& newName, int missingPhotos, const QStringList& namedPeople);
inline constexpr int reconnect = 0;

} // namespace ReconnectQuestion
