#pragma once

#include <QString>

#include <stdexcept>

// A face network that is missing, unreadable or fails to run. The message is meant for the
// user: it names the file and says what went wrong.
class FaceModelError : public std::runtime_error {
public:
    explicit FaceModelError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
