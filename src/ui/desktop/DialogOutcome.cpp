/*
 * Turns the end of a dialog into something a coroutine can await. Being closed and being destroyed
 * both reach one relay signal, and the first to arrive resumes the waiter.
 */
#include "ui/desktop/DialogOutcome.h"

#include <QCoroSignal>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

#include <memory>

QCoro::Task<int> dialogOutcome(QDialog* dialog)
{
    // The coroutine frame owns the relay, so both connections end with the coroutine.
    auto relay = std::make_unique<DialogOutcomeDetail::Relay>();
    DialogOutcomeDetail::Relay* target = relay.get();
    QObject::connect(dialog, &QDialog::finished, target, &DialogOutcomeDetail::Relay::ended);
    // Queued: the caller goes on from the event loop, not from inside the dialog's destructor.
    QObject::connect(dialog, &QObject::destroyed, target, [target] { emit target->ended(QDialog::Rejected); },
                     Qt::QueuedConnection);
    auto ending = qCoro(target, &DialogOutcomeDetail::Relay::ended);
    const int code = co_await ending;
    co_return code;
}

QCoro::Task<std::optional<QString>> firstAcceptedFile(QFileDialog* dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    auto ending = dialogOutcome(dialog);
    const int code = co_await ending;
    // Null when the dialog was destroyed while waiting, for instance along with its parent window.
    if (!guard)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the selection can still be read below.
    guard->deleteLater();
    const QStringList chosen = guard->selectedFiles();
    if (code != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}
