/*
 * Swaps Qt's message handler for one that stores the messages of a single category, and puts the
 * old one back on destruction. Messages may come from several threads, so the entries are guarded
 * by a mutex.
 */
#include "platform/LogCapture.h"

#include <QMutexLocker>

#include <cstring>

LogCapture::LogCapture(const char* category) : m_category(category)
{
    // Set before the handler is installed, so the first message already finds its capture.
    s_active = this;
    s_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(s_previous);
    s_active = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogCapture* self = s_active;
    if (self && context.category && std::strcmp(context.category, self->m_category) == 0) {
        QMutexLocker lock(&self->m_mutex);
        self->m_entries.append({type, message});
    }
}

QStringList LogCapture::messages(QtMsgType type) const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Entry& entry : m_entries) {
        if (entry.type == type)
            out.append(entry.message);
    }
    return out;
}

bool LogCapture::contains(QtMsgType type, const QString& text) const
{
    // messages() returns a copy, so the lock is not held while searching.
    for (const QString& message : messages(type)) {
        if (message.contains(text))
            return true;
    }
    return false;
}
