#pragma once

#include "app/web/AvailableUpdate.h"
#include "app/web/ServiceAPI.h"
#include "platform/desktop/Presenter.h"

#include <QCoroTask>
#include <QObject>

class DesktopIntegration;

// Asks the web service whether a newer build exists and tells the user. Silent at launch
// except for a found update; on demand it also reports "up to date" and failures. It never
// downloads anything: "Download" opens the address in the browser. Checks keep no state, and
// two that overlap each show their own alerts.
//
// The presenter and the desktop integration must outlive this object; a check still waiting
// for the network when it is destroyed ends without showing anything.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(Presenter& presenter, DesktopIntegration& desktop, ServiceAPI api = ServiceAPI(),
                QObject* parent = nullptr);

    // Reads the running build number and starts a check; returns at once. `checkFinished`
    // follows when the check and its alerts are done.
    void checkForUpdates(bool userInitiated);

    // The check itself, for a given running build.
    QCoro::Task<> runUpdateCheck(qint64 build, bool userInitiated);

    // Shows the offer and opens its download address when the user chooses "Download".
    QCoro::Task<> showUpdateAvailable(AvailableUpdate update);

    // The texts and buttons of the offer's alert ("Download" first, the default).
    static AlertRequest updateAlert(const AvailableUpdate& update);

signals:
    void checkFinished();

private:
    QCoro::Task<> checkAndReport(qint64 build, bool userInitiated);
    QCoro::Task<> inform(QString title, QString message);

    Presenter& m_presenter;
    DesktopIntegration& m_desktop;
    ServiceAPI m_api;
};
