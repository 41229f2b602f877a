#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class QDialog;
class QFileDialog;

// Resolves with the dialog's result code when it finishes, or with QDialog::Rejected when the
// dialog is destroyed first (its window closed under it), so an awaiting caller always goes
// on instead of waiting for a signal that can no longer come.
QCoro::Task<int> dialogOutcome(QDialog* dialog);
// Opens the file dialog, waits for it and deletes it; the first chosen path when it was
// accepted, else nothing.
QCoro::Task<std::optional<QString>> firstAcceptedFile(QFileDialog* dialog);

namespace DialogOutcomeDetail {
// Relays either ending as one signal the awaiting coroutine owns.
class Relay : public QObject {
    Q_OBJECT
signals:
    void ended(int code);
};
} // namespace DialogOutcomeDetail
