/*
 * Runs each flow as a coroutine: check that it may start, ask the user where needed, await the
 * model, then show an alert. Both the screen and the model can disappear while a flow is
 * suspended, so weak pointers are checked after a wait before either is used again. The two entry
 * points start with the same checks that the header can use for its buttons, so a click at the
 * wrong time does nothing.
 */
#include "similar/SimilarFacesActions.h"

#include "platform/desktop/FolderChooser.h"
#include "platform/desktop/Presenter.h"
#include "services/exports/ExportLocationStore.h"
#include "similar/SimilarFacesTexts.h"
#include "similar/model/SimilarFacesViewModel.h"

SimilarFacesActions::SimilarFacesActions(SimilarFacesViewModel& model, Settings& settings, Presenter& presenter,
                                         FolderChooser& folderChooser, QObject* parent)
    : QObject(parent), m_model(&model), m_settings(settings), m_presenter(presenter), m_folderChooser(folderChooser)
{
}

// The weak pointer turns null once the model is destroyed, and the flow is then refused.
bool SimilarFacesActions::canExport() const
{
    return m_model && !m_model->selectedForExport().isEmpty() && !m_model->isExporting() && !m_model->isDeleting();
}

bool SimilarFacesActions::canDelete() const
{
    return m_model && !m_model->selectedIdentifiersInOrder().isEmpty() && !m_model->isExporting()
        && !m_model->isDeleting();
}

QCoro::Task<> SimilarFacesActions::exportSelected()
{
    if (!canExport())
        co_return;
    ExportLocationStore store(m_settings, QStringLiteral("defaultExportLocationBookmark"),
                              QStringLiteral("defaultExportLocationPath"));
    if (const std::optional<QString> folder = store.resolvedURL()) {
        // Nothing of this object is used after this wait, so no weak pointer is needed on this
        // path.
        auto exporting = runExport(*folder);
        co_await exporting;
        co_return;
    }
    // Taken before the wait: the screen can close while the folder dialog is open, and then this
    // object is gone when the coroutine resumes.
    QPointer<SimilarFacesActions> self(this);
    FolderChooserRequest request;
    request.prompt = QStringLiteral("Export Here");
    request.message = QStringLiteral(
        "Choose a folder to export the selected photos into. Set a default in Settings to skip this next time.");
    request.canCreateFolders = true;
    auto choosing = m_folderChooser.chooseFolder(request);
    const std::optional<QString> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    auto exporting = runExport(*chosen);
    co_await exporting;
}

// The destination is taken by value, so the coroutine owns its copy while it is suspended.
QCoro::Task<> SimilarFacesActions::runExport(QString destination)
{
    QPointer<SimilarFacesActions> self(this);
    if (!m_model)
        co_return;
    auto exporting = m_model->exportSelected(destination);
    const std::optional<SimilarFacesViewModel::ExportOutcome> outcome = co_await exporting;
    // A refused second export reports nothing: it did nothing.
    if (!self || !outcome)
        co_return;
    auto alerting = showAlert(QStringLiteral("Export"), SimilarFacesTexts::exportResult(*outcome));
    co_await alerting;
}

QCoro::Task<> SimilarFacesActions::deleteSelected()
{
    if (!canDelete())
        co_return;
    QPointer<SimilarFacesActions> self(this);
    // Fixed before the question is asked: the count in the title and the photos passed to the
    // model come from the same list, even if ticks change while the alert is open.
    const QStringList pending = m_model->selectedIdentifiersInOrder();
    AlertRequest request;
    request.title = SimilarFacesTexts::deleteConfirmationTitle(pending.size());
    request.message = SimilarFacesTexts::deleteConfirmationMessage();
    request.buttons = {QStringLiteral("Move to Trash"), QStringLiteral("Cancel")};
    request.destructiveButton = 0;
    request.cancelButton = 1;
    request.defaultButton = 1; // never the destructive one
    auto asking = m_presenter.present(request);
    const int answer = co_await asking;
    // The answer is compared with index 0, "Move to Trash"; any other answer leaves the photos
    // alone.
    if (!self || !m_model || answer != 0)
        co_return;
    auto deleting = m_model->deleteSelected(pending);
    const SimilarFacesViewModel::DeleteCounts counts = co_await deleting;
    if (!self)
        co_return;
    if (const std::optional<QString> message = SimilarFacesTexts::deleteResult(counts)) {
        auto alerting = showAlert(QStringLiteral("Delete"), *message);
        co_await alerting;
    }
}

QCoro::Task<> SimilarFacesActions::showAlert(QString title, QString message)
{
    AlertRequest request;
    request.title = std::move(title);
    request.message = std::move(message);
    request.cancelButton = 0;
    auto showing = m_presenter.present(request);
    co_await showing;
}
