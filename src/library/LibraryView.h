#pragma once

#include "library/LibraryMonths.h"
#include "ui/ScreenEnvironment.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class ImageSourceService;
class LibraryPhotoDeletion;
class QLabel;
class QStackedWidget;
class ReconnectBanner;
class SourceMenuButton;
class TileGridView;

// The Library screen: the scanned photos of one source at a time, by month, newest first.
// The source menu chooses the source; a folder that lost access offers reconnection instead.
// Engine changes are gathered into one refresh per event-loop turn, and the month sections
// are recomputed only when the source or the scan data changed: on a worker, from a copy of
// the photos' facts, shown once done unless the data or the source changed meanwhile. While
// a scan covers the page they wait for its end.
class LibraryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultPreviewCount = 12;

    LibraryView(const ScreenEnvironment& environment, int thumbnailsPerMonthPreview = defaultPreviewCount,
                QWidget* parent = nullptr);
    ~LibraryView() override;

    std::optional<QString> selectedSourceLabel() const { return m_selected; }
    const QList<MonthGroup>& monthGroups() const { return m_groups; }
    // Whether the month sections of the source shown are being worked out.
    bool isListing() const { return m_listing; }
    bool isExpanded(const QString& monthTitle) const { return m_expandedMonths.contains(monthTitle); }
    SourceMenuButton* sourceButton() const { return m_sourceButton; }
    TileGridView* grid() const { return m_grid; }
    // What the card shows now: "empty", "unavailable" or "photos".
    QString contentState() const;

    // The menu's rows, as they would be shown now: text and whether the row reconnects.
    struct MenuRow {
        QString label;
        QString text;
        QString symbol;
        bool reconnects = false;
    };
    QList<MenuRow> menuRows() const;
    void selectSource(const QString& label);
    void toggleMonth(const QString& title);
    void openPhoto(const QString& identifier);
    void requestDelete(const QString& identifier);

private:
    QWidget* makeHeader();
    QWidget* makeCard();
    QWidget* makeUnavailablePanel();
    void configureGrid();
    void scheduleRefresh();
    void refresh();
    void showMenu();
    void applyGroups();
    QCoro::Task<> listGroups(QString label, qint64 revision);
    void dropDeletedPhoto(const QString& identifier);

    ScreenEnvironment m_environment;
    int m_previewCount;
    std::unique_ptr<ImageSourceService> m_images;
    LibraryPhotoDeletion* m_deletion;

    std::optional<QString> m_selected;
    QStringList m_labels;
    bool m_labelsKnown = false;
    QSet<QString> m_expandedMonths;
    QList<MonthGroup> m_groups;
    // What m_groups was computed for.
    std::optional<QString> m_groupsLabel;
    qint64 m_groupsRevision = -1;
    // The listing on its way: only the newest request's sections are shown.
    bool m_listing = false;
    QString m_listingLabel;
    qint64 m_listingRevision = -1;
    bool m_refreshScheduled = false;
    // Photos deleted here, with the data's revision once they had gone: they leave their
    // sections at once, and a listing of older data must not bring them back.
    QHash<QString, qint64> m_deletedHere;

    SourceMenuButton* m_sourceButton = nullptr;
    ReconnectBanner* m_banner = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_unavailableMessage = nullptr;
    TileGridView* m_grid = nullptr;
};
