#pragma once

#include "ui/AppTab.h"
#include "ui/widgets/TapArea.h"

// One screen's row in the sidebar: symbol, title and, while locked, a lock at the right end.
// A locked row is disabled, so it ignores clicks.
class SidebarRow : public TapArea {
    Q_OBJECT
public:
    explicit SidebarRow(AppTab tab, QWidget* parent = nullptr);

    AppTab tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    bool isLocked() const { return m_locked; }
    void setSelected(bool selected);
    void setLocked(bool locked);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTab m_tab;
    bool m_selected = false;
    bool m_locked = false;
};
