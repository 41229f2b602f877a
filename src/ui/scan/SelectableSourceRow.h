#pragma once

#include "ui/widgets/TapArea.h"

#include <QPixmap>

class QLabel;
class TrashButton;

// One tickable scan source: tick box, icon, name and detail, and a delete control when the
// source can be deleted. The row toggles nothing itself: its owner acts on clicked() and
// deleteRequested() and builds the row anew for the new state.
class SelectableSourceRow : public TapArea {
    Q_OBJECT
public:
    SelectableSourceRow(const QPixmap& icon, const QString& name, const QString& detail, bool isChecked,
                        bool deletable, QWidget* parent = nullptr);

    QString name() const;
    QString detail() const;
    bool isChecked() const { return m_checked; }
    // Null when the row has no delete control.
    TrashButton* deleteButton() const { return m_delete; }

signals:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked;
    QLabel* m_name;
    QLabel* m_detail;
    TrashButton* m_delete = nullptr;
};
