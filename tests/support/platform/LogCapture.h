/*
 * Declares a scoped recorder of log messages for tests.
 */
#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// Collects the messages of one logging category while it lives.
class LogCapture {
public:
    explicit LogCapture(const char* category);
    ~LogCapture();
    QStringList messages(QtMsgType type) const;
    bool contains(QtMsgType type, const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    struct Entry {
        QtMsgType type;
        QString message;
    };
    // Shared by the class because Qt's handler is a plain function; hence only one capture may
    // live at a time.
    static inline LogCapture* s_active = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    // Not copied: the string must outlive the capture.
    const char* m_category;
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
