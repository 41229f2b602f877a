#include "platform/log/Log.h"

namespace Log {

// Each category is made once, on first use, by a thread-safe function-local static.
Q_LOGGING_CATEGORY(deletion, "Delete")
Q_LOGGING_CATEGORY(persistence, "Persistence")
Q_LOGGING_CATEGORY(service, "Service")

} // namespace Log
