#pragma once

#include "services/records/PersonRecord.h"
#include "ui/ScreenEnvironment.h"
#include "ui/widgets/SheetDialog.h"

class PersonDetailModel;
class PhotoViewerView;
class QLabel;
class QStackedWidget;
class TapArea;

// The sheet of one person: name and photo count with "Rename" and a close button over the
// photo viewer, which steps through the person's photos and deletes one after confirmation.
// The photo list is the one the sheet opened with, following file renames and losing the
// photos deleted here.
class PersonDetailView : public SheetDialog {
    Q_OBJECT
public:
    PersonDetailView(const ScreenEnvironment& environment, PersonRecord person, QStringList identifiers,
                     QWidget* parent);

    PersonDetailModel* model() const { return m_model; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* countLabel() const { return m_count; }
    TapArea* renameButton() const { return m_rename; }
    TapArea* closeButton() const { return m_close; }
    PhotoViewerView* viewer() const { return m_viewer; }
    QWidget* noPhotosState() const { return m_noPhotos; }
    bool isShowingViewer() const;

    void openRename();

private:
    void showModel();

    ScreenEnvironment m_environment;
    PersonDetailModel* m_model;
    QLabel* m_name;
    QLabel* m_count;
    TapArea* m_rename;
    TapArea* m_close;
    QStackedWidget* m_body;
    PhotoViewerView* m_viewer = nullptr;
    QWidget* m_noPhotos;
};
