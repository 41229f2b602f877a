/*
 * Builds the status lines, alerts and log entries for data that was not saved, from failure values
 * the caller passes in. It keeps no state and presents nothing, so the caller decides when and how
 * often a notice appears. The alerts with a single OK button share one helper, and most of them
 * end in the same block naming the file and the reason. The question at quit is the one alert with
 * a choice, and its button index is what the quit decision is compared with.
 */
#include "engine/SaveNotices.h"

#include "platform/log/Log.h"

namespace {

// The clause starts in lower case because the status line puts it after a colon; the alert raises
// its first letter.
QString whatHappened(PersistenceStore::SaveRefusal::Cause cause)
{
    switch (cause) {
    case PersistenceStore::SaveRefusal::Cause::unreadable:
        return QStringLiteral("the scan data file could not be read");
    case PersistenceStore::SaveRefusal::Cause::undecodableAndNotMovable:
        return QStringLiteral("the scan data file could not be decoded or moved aside");
    case PersistenceStore::SaveRefusal::Cause::newerFormat:
        return QStringLiteral("the scan data file was written by a newer version of Trelvane");
    case PersistenceStore::SaveRefusal::Cause::diskFull:
        return QStringLiteral("the disk that holds it was full when Trelvane started");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a cause
    // added later without a text.
    return {};
}

// The single button is also the cancel button, so index 0 is the only answer such an alert offers.
AlertRequest okAlert(const QString& title, const QString& message)
{
    AlertRequest request;
    request.title = title;
    request.message = message;
    request.buttons = {QStringLiteral("OK")};
    request.cancelButton = 0;
    return request;
}

// Starts with a blank line so that it can be appended to any finished message. Both values go in
// with one arg() call, which leaves a "%2" inside the path untouched.
QString fileAndReason(const QString& filePath, const QString& reason)
{
    return QStringLiteral("\n\nFile: %1\nReason: %2").arg(filePath, reason);
}

} // namespace

// Reads, for a file that could not be read, "Scan data not saved: the scan data file could not be
// read (reason)."
QString SaveNotices::statusText(const PersistenceStore::SaveRefusal& refusal)
{
    return QStringLiteral("Scan data not saved: %1 (%2).").arg(whatHappened(refusal.cause), refusal.systemReason);
}

AlertRequest SaveNotices::alert(const PersistenceStore::SaveRefusal& refusal)
{
    // A full disk is handled first because its text differs in kind: it gives the user a remedy,
    // and does not speak of a file being left as it is.
    if (refusal.cause == PersistenceStore::SaveRefusal::Cause::diskFull)
        return okAlert(QStringLiteral("Disk Full"),
                       QStringLiteral("The disk that holds Trelvane's data is full, so Trelvane saves nothing "
                                      "until it starts again. Scans still run, but nothing found or changed now "
                                      "is kept once Trelvane quits. Make room on the disk, then quit and open "
                                      "Trelvane again.")
                           + fileAndReason(refusal.filePath, refusal.systemReason));
    QString happened = whatHappened(refusal.cause);
    // Needs a text of at least one character, so a new cause must get its own case in
    // whatHappened() before it can reach this line.
    happened[0] = happened[0].toUpper();
    // The cause is filled in before the file block is appended, so a path that holds "%1" is not
    // mistaken for a placeholder.
    return okAlert(QStringLiteral("Scan Data Not Saved"),
                   QStringLiteral("%1, so Trelvane leaves it as it is and saves nothing over it until it starts "
                                  "again. Scans still run, but nothing found or changed now is kept once "
                                  "Trelvane quits.")
                           .arg(happened)
                       + fileAndReason(refusal.filePath, refusal.systemReason));
}

// A failed write carries no cause to choose a wording by, so only the system's reason varies.
QString SaveNotices::statusText(const PersistenceStore::WriteFailure& failure)
{
    return QStringLiteral("Scan data not saved: the scan data file could not be written (%1).")
        .arg(failure.systemReason);
}

// Unlike a refusal, which lasts until the next start, this failure can clear within the session,
// so the text promises another try.
AlertRequest SaveNotices::alert(const PersistenceStore::WriteFailure& failure)
{
    return okAlert(QStringLiteral("Scan Data Not Saved"),
                   QStringLiteral("The scan data file could not be written, so your latest changes are shown but "
                                  "not yet kept. Trelvane tries again with your next change and when it quits; "
                                  "make room on the disk or make its folder writable so that it can.")
                       + fileAndReason(failure.filePath, failure.systemReason));
}

AlertRequest SaveNotices::quitQuestion(const std::optional<PersistenceStore::WriteFailure>& data,
                                       const std::optional<Settings::WriteFailure>& settings)
{
    AlertRequest request;
    request.title = QStringLiteral("Quit Without Saving?");
    // The case of two failures must be tested first; otherwise the branch for the scan data would
    // hide the settings failure. The shared block then describes the data file, and the settings
    // file gets its own labelled lines.
    if (data && settings) {
        request.message = QStringLiteral("Neither the scan data file nor the settings file can be written. If you "
                                         "quit now, your latest changes, such as names, merges, deleted people "
                                         "and folder sources, are lost.")
            + fileAndReason(data->filePath, data->systemReason)
            + QStringLiteral("\nSettings file: %1\nReason: %2").arg(settings->filePath, settings->systemReason);
    } else if (data) {
        request.message = QStringLiteral("The scan data file still cannot be written. If you quit now, your latest "
                                         "changes, such as names, merges and deleted people, are lost.")
            + fileAndReason(data->filePath, data->systemReason);
    } else {
        // Also reached if neither failure is given; the tests then leave the path and the reason
        // blank instead of reading an empty optional.
        request.message = QStringLiteral("The settings file still cannot be written. If you quit now, your latest "
                                         "settings, such as your folder sources, are lost.")
            + fileAndReason(settings ? settings->filePath : QString(), settings ? settings->systemReason : QString());
    }
    request.buttons = {QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")};
    // Cancel is both the default and the cancel button, so dropping changes takes a deliberate
    // choice. The order of the labels must agree with quitAnyway, which is 0.
    request.defaultButton = 1;
    request.cancelButton = 1;
    request.destructiveButton = quitAnyway;
    return request;
}

// The two failures are logged independently, and nothing is written when both are empty, as can
// happen after prepareToQuit() makes its last try.
void SaveNotices::logLostAtQuit(const std::optional<PersistenceStore::WriteFailure>& data,
                                const std::optional<Settings::WriteFailure>& settings)
{
    if (data) {
        qCCritical(Log::persistence()).noquote()
            << "Quitting without the latest scan data (names, merges, deleted people): the file could not be written:"
            << data->systemReason;
        // The path goes out at debug level, apart from the critical line, so a log without debug
        // messages holds the reason but not the path.
        qCDebug(Log::persistence()).noquote() << "Scan data file not written:" << data->filePath;
    }
    if (settings) {
        qCCritical(Log::persistence()).noquote()
            << "Quitting without the latest settings (folder sources among them): the file could not be written:"
            << settings->systemReason;
        qCDebug(Log::persistence()).noquote() << "Settings file not written:" << settings->filePath;
    }
}

// Here the path shown is the one the file was kept under, so the user can find it; the shared file
// block, labelled "File:", is not used.
AlertRequest SaveNotices::alert(const PersistenceStore::MovedAside& moved)
{
    return okAlert(QStringLiteral("Scan Data Could Not Be Read"),
                   QStringLiteral("The scan data file could not be decoded, so Trelvane starts without it and "
                                  "finds the people in your photos again at the next scan. The file was kept as:\n"
                                  "%1\n\nReason: %2")
                       .arg(moved.filePath, moved.reason));
}

AlertRequest SaveNotices::settingsNotSaved(const Settings::WriteFailure& failure)
{
    return okAlert(QStringLiteral("Settings Not Saved"),
                   QStringLiteral("The settings file could not be written, so your latest settings, such as your "
                                  "folder sources, may not be kept when Trelvane quits. Trelvane tries again with "
                                  "your next change; make room on the disk or make the file and its folder "
                                  "writable so that it can.")
                       + fileAndReason(failure.filePath, failure.systemReason));
}
