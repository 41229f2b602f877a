#pragma once

#include "platform/desktop/Presenter.h"

#include <QCoroTask>
#include <QUrl>

#include <optional>

class DesktopIntegration;

// Opening a folder or a link with the desktop, and telling the user in plain words when
// nothing opened it. The desktop and the presenter outlive every screen and sheet, so the
// widget that asked may be gone by the time the opener answers.
namespace DesktopOpening {

// "No File Manager Answered" with the given message.
AlertRequest noFileManager(const QString& message);

// What is said when nothing opened `url`: a folder names the file manager, an email address
// an email app, anything else a web browser.
AlertRequest nothingOpened(const QUrl& url);

// Opens `url`; when nothing opened it, logs why and presents `alert` (nothingOpened(url)
// when none is given). Resolves with whether it opened.
QCoro::Task<bool> openOrTell(DesktopIntegration& desktop, Presenter& presenter, QUrl url,
                             std::optional<AlertRequest> alert = std::nullopt);

} // namespace DesktopOpening
