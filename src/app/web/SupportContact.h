#pragma once

#include "app/web/ServiceAPI.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class Settings;

// The support chat number the sidebar shows and opens as a chat. It comes from the web
// service (asked once per launch), else from the last number accepted from it, else from the
// number built into the program; every number passes the same validation first. Lives on the
// GUI thread; each refresh step is logged.
class SupportContact : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display READ display NOTIFY numberChanged)
    Q_PROPERTY(QUrl chatLink READ chatLink NOTIFY numberChanged)
public:
    // A validated chat number: the trimmed text as shown, and its ASCII digits. Only
    // digits, "+", "(", ")", blanks and "-" are allowed, so the number is safe to store and to
    // put into a link.
    class Number {
    public:
        static std::optional<Number> fromText(const QString& text);

        const QString& display() const { return m_display; }
        const QString& digits() const { return m_digits; }
        friend bool operator==(const Number&, const Number&) = default;

    private:
        QString m_display;
        QString m_digits;
    };

    static constexpr const char* settingsKey = "trv.support.whatsapp";
    static constexpr const char* fallbackNumber = "+44 20 7946 0000";

    // The process-wide instance, made on first use from the standard settings and the
    // compiled-in service configuration.
    static SupportContact& shared();

    SupportContact(std::unique_ptr<Settings> settings, ServiceAPI api, QObject* parent = nullptr);
    ~SupportContact() override;

    Number number() const { return m_number; }
    QString display() const { return m_number.display(); }
    // The chat service's web link for the number's digits.
    QUrl chatLink() const;
    bool askedThisLaunch() const { return m_askedThisLaunch; }

    // Asks the web service for the number the first time it is called in a run; later calls
    // return at once. Failures and unusable answers keep the number shown so far.
    // `numberChanged` is emitted whenever an answer is accepted, even an unchanged one.
    QCoro::Task<> refresh();

signals:
    void numberChanged();

private:
    std::unique_ptr<Settings> m_settings;
    ServiceAPI m_api;
    Number m_number;
    bool m_askedThisLaunch = false;
};
