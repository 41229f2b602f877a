#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class FolderChooser;
class FullLibraryScanViewModel;
class HeaderActionButton;
class Presenter;
class QStackedWidget;
class Settings;
class SimilarDropZone;
class SimilarFacesActions;
class SimilarFacesViewModel;
class SimilarQueryPanel;
class SimilarResultsArea;

// The similar-faces tab: drop a photo (or pick one) and see every photo of the person in
// it, best first, with a threshold, ticks, export and delete. All search state lives in the
// model, which outlives the screen, so leaving the tab and coming back shows the same query
// and results. The screen only draws the model and forwards clicks, refreshing once per
// event-loop turn however many changes arrive.
class SimilarFacesView : public QWidget {
    Q_OBJECT
public:
    // Asks the user for an image file; nothing when cancelled.
    using ImageChooser = std::function<QCoro::Task<std::optional<QString>>()>;
    // Opens the detail sheet on a photo, stepping through the shown results.
    using DetailOpener = std::function<void(const QString& identifier, const QStringList& siblings)>;

    struct Dependencies {
        SimilarFacesViewModel& model;
        FullLibraryScanViewModel& engine;
        Settings& settings;
        Presenter& presenter;
        FolderChooser& folderChooser;
        ImageChooser chooseImage;
        DetailOpener openDetail;
    };

    explicit SimilarFacesView(Dependencies dependencies, QWidget* parent = nullptr);
    ~SimilarFacesView() override;

    SimilarDropZone* dropZone() const { return m_dropZone; }
    SimilarQueryPanel* queryPanel() const { return m_queryPanel; }
    SimilarResultsArea* resultsArea() const { return m_results; }
    HeaderActionButton* deleteButton() const { return m_deleteButton; }
    HeaderActionButton* exportButton() const { return m_exportButton; }
    bool showsDropZone() const;

private:
    void scheduleRefresh();
    void refresh();
    void browseForPhoto();
    void search(const QString& path);

    Dependencies m_dependencies;
    SimilarFacesActions* m_actions;
    HeaderActionButton* m_deleteButton;
    HeaderActionButton* m_exportButton;
    QStackedWidget* m_body;
    SimilarDropZone* m_dropZone;
    SimilarQueryPanel* m_queryPanel;
    SimilarResultsArea* m_results;
    bool m_refreshPending = false;
};
