#pragma once

#include <QString>

#include <string>

// Pure helpers of duplicate grouping, safe on any thread.

// The order every identifier comparison of duplicate grouping uses: the canonically
// composed forms compared code point by code point, a proper prefix first. For ASCII
// identifiers this is byte order.
std::u32string identifierOrderKey(const QString& identifier);
bool isBeforeInIdentifierOrder(const QString& a, const QString& b);

// The name under which copies of one file meet: the last path component with a trailing
// " (N)" copy marker removed from its base, lower-cased, as base + "." + extension (the
// "." stays when there is no extension). The extension is the text after the last "."; a
// leading "." or a trailing one starts no extension.
QString fileNameKey(const QString& path);
