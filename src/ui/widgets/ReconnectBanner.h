#pragma once

#include "services/records/FolderSource.h"

#include <QWidget>

#include <functional>

class FullLibraryScanViewModel;
class QVBoxLayout;

// The warning panel a screen puts in its content: one row per enabled folder source the
// engine can no longer open, with the screen's own sentence and a "Reconnect" button.
// When no enabled source needs reconnecting it is hidden and takes no space.
class ReconnectBanner : public QWidget {
    Q_OBJECT
public:
    using Message = std::function<QString(const FolderSource&)>;

    ReconnectBanner(FullLibraryScanViewModel& engine, Message message, QWidget* parent = nullptr);

    // The sources listed now, in the engine's order.
    QList<FolderSource> listedSources() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    FullLibraryScanViewModel& m_engine;
    Message m_message;
    QVBoxLayout* m_rows;
};
