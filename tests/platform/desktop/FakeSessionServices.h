#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <vector>

// A dbus-daemon of the test's own, so no test touches the real session.
class PrivateBus {
public:
    // Any failure leaves the address empty, which is how isRunning reports it. With --nofork the
    // daemon stays a child of this object, so the destructor can stop it.
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000))
            return;
        // The daemon prints its address once it listens. The loop ends at the first line that
        // isn't blank, or when nothing arrives for five seconds or the daemon exits.
        while (m_address.isEmpty() && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    // Qt keeps connections by name and returns the existing one for a name already in use, so two
    // separate peers need two names.
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(m_address, name); }

private:
    QProcess m_daemon;
    QString m_address;
};

class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    bool fail = false;
    std::vector<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        if (fail) {
            // This also suppresses the ordinary empty reply of the slot, so the caller receives
            // the error alone.
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
            return;
        }
        shown.push_back(uris);
    }
};

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted {
        QString appName;
        QString summary;
        QString body;
        int expireTimeout = 0;
    };
    QStringList capabilities{QStringLiteral("body")};
    std::vector<Posted> posted;

public slots:
    QStringList GetCapabilities() { return capabilities; }

    // The order and types of the arguments form the D-Bus signature that callers use, so the
    // unused ones have to stay.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        posted.push_back({appName, summary, body, expireTimeout});
        // Ids start at 1, as 0 is not a valid notification id.
        return static_cast<uint>(posted.size());
    }
};

