#pragma once

#include "ui/AppTab.h"

#include <QMap>
#include <QWidget>

class DesktopIntegration;
class Presenter;
class FullLibraryScanViewModel;
class SidebarRow;
class SupportButton;
class SupportContact;

// The 240-point column at the left of the window: the application's icon and name, one row
// per screen, the support button and the maker's logo. While a scan runs every row except
// People is locked. Pressing a row asks for its screen through tabActivated(); the root view
// owns the selection and hands it back with setSelection().
class SidebarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 240;

    SidebarView(FullLibraryScanViewModel& engine, SupportContact& support, DesktopIntegration& desktop,
                Presenter& presenter, QWidget* parent = nullptr);

    AppTab selection() const { return m_selection; }
    void setSelection(AppTab tab);
    SidebarRow* row(AppTab tab) const { return m_rows.value(tab); }
    SupportButton* supportButton() const { return m_support; }

signals:
    void tabActivated(AppTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateLocks();

    FullLibraryScanViewModel& m_engine;
    QMap<AppTab, SidebarRow*> m_rows;
    SupportButton* m_support;
    AppTab m_selection = AppTab::dashboard;
};
