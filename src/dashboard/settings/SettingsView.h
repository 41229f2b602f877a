#pragma once

#include "ui/ScreenEnvironment.h"
#include "ui/scan/FolderSourceActions.h"

#include <QCoroTask>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class ElidedTextBlock;
class ManageSourcesView;
class PillButton;
class QLabel;
class QSlider;
class SwitchToggle;

// The settings page: scan sources and the default export folder, the scanning and result
// options, and the reset of all scan data. Building it writes nothing; each control writes
// its setting when the user changes it. Answers that arrive after the page is gone (a
// folder choice, the notification service) still reach the settings, never the widgets.
class SettingsView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int sliderSteps = 1000; // the slider moves in thousandths

    SettingsView(const ScreenEnvironment& environment, QWidget* parent = nullptr);

    SwitchToggle* autoScanSwitch() const { return m_autoScan; }
    SwitchToggle* notificationSwitch() const { return m_notify; }
    SwitchToggle* keepBestSwitch() const { return m_keepBest; }
    QSlider* similaritySlider() const { return m_slider; }
    QString similarityText() const;
    QString folderCountText() const;
    QString exportPathText() const;
    PillButton* manageSourcesPill() const { return m_manage; }
    PillButton* chooseExportPill() const { return m_choose; }
    PillButton* resetPill() const { return m_reset; }
    ManageSourcesView* manageSources() const;

private:
    QWidget* makeSourcesRow(QWidget* parent);
    QWidget* makeScanningCard(QWidget* parent);
    QWidget* makeResultsCard(QWidget* parent);
    QWidget* makeDangerCard(QWidget* parent);
    void showExportPath(const std::optional<QString>& path);
    void showFolderCount();
    void openManageSources();
    QCoro::Task<> chooseExportFolder();
    QCoro::Task<> switchNotifications(bool wanted);
    QCoro::Task<> confirmReset();

    ScreenEnvironment m_environment;
    SwitchToggle* m_autoScan = nullptr;
    SwitchToggle* m_notify = nullptr;
    SwitchToggle* m_keepBest = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_similarity = nullptr;
    QLabel* m_folderCount = nullptr;
    ElidedTextBlock* m_exportPath = nullptr;
    PillButton* m_manage = nullptr;
    PillButton* m_choose = nullptr;
    PillButton* m_reset = nullptr;
    QPointer<ManageSourcesView> m_manageSources;
    CoalescedRefresh m_refresh;
};
