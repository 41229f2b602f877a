#include "app/TrelvaneApplication.h"
#include "app/shell/ScreenshotRunner.h"
#include "platform/desktop/TerminationSignals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QApplication::setApplicationName(QStringLiteral("Trelvane"));
    QApplication::setDesktopFileName(QStringLiteral("trelvane"));
    TrelvaneApplication::applyLook(app);

    TrelvaneApplication trelvane;
    // A logout, kill or Ctrl+C quits as the menu does, so the queued saves land, but asks nothing.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &trelvane, &TrelvaneApplication::endOnSignal);
    if (trelvane.start() != TrelvaneApplication::StartResult::started) {
        QObject::connect(trelvane.startNotice(), &QDialog::finished, &app, [] { QApplication::exit(1); });
        return app.exec();
    }
    // Development aid: with TRELVANE_SCREENSHOTS set, the window photographs itself and quits.
    if (const QString folder = qEnvironmentVariable("TRELVANE_SCREENSHOTS"); !folder.isEmpty())
        ScreenshotRunner::start(trelvane, folder);
    return app.exec();
}
