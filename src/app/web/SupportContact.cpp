/*
 * Picks the support number to show and keeps it current. Construction takes the stored text if it
 * still passes Number::fromText, else the built-in one, so a number is there before any request.
 * refresh() then asks the service at most once per object; an accepted answer replaces the number,
 * is stored for the next start and is announced by numberChanged. Every other outcome leaves
 * number and settings as they were.
 */
#include "app/web/SupportContact.h"

#include "app/web/LogText.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <QPointer>

namespace {

const auto chatLinkBase = QLatin1String("https://wa.me/");

}  // namespace

std::optional<SupportContact::Number> SupportContact::Number::fromText(const QString& text)
{
    Number number;
    number.m_display = text.trimmed();
    for (QChar c : number.m_display) {
        if (c >= u'0' && c <= u'9')
            number.m_digits += c;
    }
    const QString& display = number.m_display;
    if (display.size() >= 26)
        return std::nullopt;
    if (!display.startsWith(u'+') && !display.startsWith(QLatin1String("(+")))
        return std::nullopt;
    for (QChar c : display) {
        if (!QStringView(u"0123456789+() -").contains(c))
            return std::nullopt;
    }
    // Counted without signs and blanks: "+44 20 7946 0000" gives 442079460000, 12 digits.
    if (number.m_digits.size() < 8 || number.m_digits.size() > 15)
        return std::nullopt;
    if (number.m_digits.startsWith(u'0'))
        return std::nullopt;
    return number;
}

SupportContact& SupportContact::shared()
{
    // Kept until the program ends, like the process it belongs to.
    static SupportContact* const instance = new SupportContact(std::make_unique<Settings>(), ServiceAPI());
    return *instance;
}

SupportContact::SupportContact(std::unique_ptr<Settings> settings, ServiceAPI api, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_api(std::move(api))
{
    std::optional<Number> stored;
    if (const std::optional<QString> text = m_settings->stringValue(QString::fromLatin1(settingsKey)))
        stored = Number::fromText(*text);
    // The unchecked dereference relies on fallbackNumber passing fromText; a built-in text that
    // fails there would read an empty optional.
    m_number = stored ? *stored : *Number::fromText(QString::fromLatin1(fallbackNumber));
}

SupportContact::~SupportContact() = default;

QUrl SupportContact::chatLink() const
{
    return QUrl(chatLinkBase + m_number.digits(), QUrl::StrictMode);
}

QCoro::Task<> SupportContact::refresh()
{
    if (m_askedThisLaunch) {
        qCInfo(Log::service, "support: already asked since the app started, showing %s",
               qUtf8Printable(display()));
        co_return;
    }
    // Set before the wait, so a second call during the request returns at once; a failed request
    // is not repeated either.
    m_askedThisLaunch = true;
    // A build that names no service never asks one, and the log says so rather than blaming
    // the network.
    if (m_api.configuration().apiBase.isEmpty()) {
        qCInfo(Log::service, "support: no service is configured, keeping %s", qUtf8Printable(display()));
        co_return;
    }
    qCInfo(Log::service, "support: asking the server (showing %s)", qUtf8Printable(display()));

    // This object may be destroyed during the wait. The request runs on a copy held by the
    // coroutine, and no member may be touched until `self` has been tested.
    QPointer<SupportContact> self(this);
    const ServiceAPI api = m_api;
    const ServiceResult<QString> answer = co_await api.supportWhatsAppNumber();
    if (!self)
        co_return;
    if (!answer.ok()) {
        qCInfo(Log::service, "support: could not reach the server, keeping %s", qUtf8Printable(display()));
        co_return;
    }
    const QString& text = answer.value();
    qCInfo(Log::service, "support: server says whatsapp='%s'", qUtf8Printable(logSafe(text)));
    if (text.trimmed().isEmpty()) {
        qCInfo(Log::service, "support: NO number is saved for this product in the admin panel "
                             "(WhatsApp support page): save it for Trelvane");
        co_return;
    }
    const std::optional<Number> number = Number::fromText(text);
    if (!number) {
        qCInfo(Log::service,
               "support: '%s' is not accepted (it must start with + or (+ and have 8-15 digits): ignored",
               qUtf8Printable(logSafe(text)));
        co_return;
    }
    // Equality covers the text as well as the digits, so the same number with other spacing counts
    // as changed.
    if (*number == m_number)
        qCInfo(Log::service, "support: number unchanged %s", qUtf8Printable(number->display()));
    else
        qCInfo(Log::service, "support: number changed %s -> %s", qUtf8Printable(display()),
               qUtf8Printable(number->display()));
    // Assigned before the signal, so that slots reading display() or chatLink() get the new
    // number.
    m_number = *number;
    m_settings->setString(QString::fromLatin1(settingsKey), m_number.display());
    m_settings->sync();
    emit numberChanged();
}
