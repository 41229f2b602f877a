#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

class FolderChooser;
class Presenter;
class Settings;
class SimilarFacesViewModel;

// The export and delete flows of the similar-face screen without its widgets: where the
// export goes, the delete confirmation and the result alerts. The model does the work and
// outlives the screen; when the screen (this object's parent) is gone, a flow still under
// way finishes its work in the model but shows nothing more.
class SimilarFacesActions : public QObject {
    Q_OBJECT
public:
    SimilarFacesActions(SimilarFacesViewModel& model, Settings& settings, Presenter& presenter,
                        FolderChooser& folderChooser, QObject* parent = nullptr);

    // Whether the header's buttons act: export counts every tick, delete only ticks shown,
    // and neither acts while the other runs.
    bool canExport() const;
    bool canDelete() const;

    // The default export folder when it still resolves, else a folder the user chooses;
    // then the export and its "Export" alert.
    QCoro::Task<> exportSelected();
    // The ticked results shown, after a confirmation; a "Delete" alert only when some
    // photos were not deleted.
    QCoro::Task<> deleteSelected();

private:
    QCoro::Task<> runExport(QString destination);
    QCoro::Task<> showAlert(QString title, QString message);

    QPointer<SimilarFacesViewModel> m_model;
    Settings& m_settings;
    Presenter& m_presenter;
    FolderChooser& m_folderChooser;
};
