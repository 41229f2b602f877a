/*
 * Passes each request on to the service that can do it: files to the Trash, addresses to the
 * opener, the rest as D-Bus calls whose replies are awaited. A reveal tries the file manager first
 * and falls back to opening the file's folder. Whether the notification server reads bodies as
 * markup is learnt from its capabilities, kept in the shared state and used to decide on escaping.
 * Each coroutine takes its own reference to that state before it first waits and leaves the
 * object's members alone afterwards.
 */
#include "platform/desktop/FreedesktopIntegration.h"

#include "platform/BuildConfig.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

QString describeReply(const QDBusMessage& reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace

struct FreedesktopIntegration::State {
    QDBusConnection bus;
    DesktopOpener opener;
    // Learnt from the notification server: whether it reads the body as markup.
    std::optional<bool> bodyIsMarkup;

    // Asks the server what it supports; nothing when it does not answer.
    QCoro::Task<std::optional<QStringList>> notificationCapabilities()
    {
        QDBusConnection connection = bus;
        if (!connection.isConnected())
            co_return std::nullopt;
        const auto message = QDBusMessage::createMethodCall(
            notificationsService, notificationsPath, notificationsService, QStringLiteral("GetCapabilities"));
        QDBusPendingCall call = connection.asyncCall(message, callTimeoutMs);
        const QDBusMessage reply = co_await call;
        // A timeout arrives as an error message too, so it counts as no answer. The check for an
        // empty list guards constFirst().
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            co_return std::nullopt;
        co_return reply.arguments().constFirst().toStringList();
    }
};

FreedesktopIntegration::FreedesktopIntegration(QDBusConnection bus, std::shared_ptr<FileSystemCalls> trashFileSystem,
                                               DesktopOpener opener)
    : m_state(std::make_shared<State>(State{std::move(bus), std::move(opener), std::nullopt}))
    , m_trash(std::move(trashFileSystem))
{
}

FreedesktopIntegration::~FreedesktopIntegration() = default;

TrashResult FreedesktopIntegration::moveToTrash(const QString& path)
{
    return m_trash.moveToTrash(path);
}

QCoro::Task<DesktopResult> FreedesktopIntegration::reveal(QString path)
{
    // This copy lives in the coroutine's frame, so the bus and the opener outlast the object if it
    // is destroyed during a wait. Code after a co_await must go through it, not through m_state.
    auto state = m_state;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection connection = state->bus;
    // Stays as the reason in the final error when the call is never made.
    QString dbusError = QStringLiteral("no session bus");
    if (connection.isConnected()) {
        auto message = QDBusMessage::createMethodCall(
            fileManagerService, fileManagerPath, fileManagerService, QStringLiteral("ShowItems"));
        message << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
        QDBusPendingCall call = connection.asyncCall(message, callTimeoutMs);
        const QDBusMessage reply = co_await call;
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return DesktopResult::success();
        dbusError = describeReply(reply);
    }
    // No file manager service: at least open the folder that holds the file.
    auto opening = state->opener.open(QUrl::fromLocalFile(QFileInfo(absolute).absolutePath()));
    const DesktopResult opened = co_await opening;
    if (opened.ok)
        co_return DesktopResult::success();
    co_return DesktopResult::failure(
        QStringLiteral("Cannot reveal %1: the file manager did not answer (%2) and its folder could not be opened (%3)")
            .arg(absolute, dbusError, opened.error));
}

QCoro::Task<DesktopResult> FreedesktopIntegration::openUrl(QUrl url)
{
    // Keeps the opener alive for as long as its coroutine runs.
    auto state = m_state;
    auto opening = state->opener.open(url);
    co_return co_await opening;
}

QCoro::Task<bool> FreedesktopIntegration::requestNotificationPermission()
{
    auto state = m_state;
    const auto capabilities = co_await state->notificationCapabilities();
    // An answer of any content counts as permission; the same reply settles how later bodies are
    // written.
    if (!capabilities)
        co_return false;
    state->bodyIsMarkup = capabilities->contains(QStringLiteral("body-markup"));
    co_return true;
}

QCoro::Task<DesktopResult> FreedesktopIntegration::postNotification(QString title, QString body)
{
    auto state = m_state;
    QDBusConnection connection = state->bus;
    if (!connection.isConnected())
        co_return DesktopResult::failure(QStringLiteral("Cannot post a notification: no session bus"));
    // Asks only while the answer is unknown. A server that stays silent leaves it unset, so this
    // body goes out unescaped and the next notification asks again.
    if (!state->bodyIsMarkup) {
        const auto capabilities = co_await state->notificationCapabilities();
        if (capabilities)
            state->bodyIsMarkup = capabilities->contains(QStringLiteral("body-markup"));
    }
    // The summary is always plain text; the body is markup where the server says so, and a
    // name such as "Tom & <Jerry>" must show as written.
    const QString shownBody = state->bodyIsMarkup.value_or(false) ? body.toHtmlEscaped() : body;
    auto message = QDBusMessage::createMethodCall(
        notificationsService, notificationsPath, notificationsService, QStringLiteral("Notify"));
    // The order and types are fixed by Notify's signature: application name, id to replace (0 for
    // a new notification), icon, summary, body, actions, hints and expiry, where -1 leaves the
    // time to the server.
    message << QString::fromUtf8(BuildConfig::bundleName) << uint(0) << QString() << title << shownBody
            << QStringList() << QVariantMap() << int(-1);
    QDBusPendingCall call = connection.asyncCall(message, callTimeoutMs);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage)
        co_return DesktopResult::failure(QStringLiteral("Cannot post a notification: ") + describeReply(reply));
    co_return DesktopResult::success();
}
