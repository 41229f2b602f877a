/*
 * Cuts a stored name to longestPersonName first, so that oneLine works on the short text only.
 */
#include "services/records/PersonName.h"

#include "platform/core/TextCut.h"

QString shownPersonName(const QString& name)
{
    return oneLine(cappedText(name, longestPersonName));
}
