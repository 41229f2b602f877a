#pragma once

#include <QLoggingCategory>

// The application's loggers, one category each. Error-level messages go through
// qCCritical; paths and other private values are logged only at debug level.
namespace Log {

// Identifies the application in the journal; the categories below belong to it.
inline constexpr const char* subsystem = "app.trelvane.Trelvane";

const QLoggingCategory& deletion();    // "Delete": moving photos to the Trash
const QLoggingCategory& persistence(); // "Persistence": the scan-data store
const QLoggingCategory& service();     // "Service": requests to the web service

} // namespace Log
