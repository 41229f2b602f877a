/*
 * Shows the folder sources in a sheet where they can be added and removed. The buttons change the
 * engine through FolderSourceActions and leave the list alone; the engine's folderSourcesChanged
 * signal then schedules refresh(), which discards the old rows and builds new ones. m_rowWidgets
 * mirrors the rows in engine order and feeds both the separators and the two read-out methods. The
 * engine is held by reference and must outlive the sheet.
 */
#include "dashboard/ManageSourcesView.h"

#include "engine/FullLibraryScanViewModel.h"
#include "ui/kit/GradientPill.h"
#include "ui/scan/FolderSourceActions.h"
#include "ui/scan/RoundedPanel.h"
#include "ui/scan/TextLabel.h"
#include "ui/scan/TrashButton.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One folder's line: symbol, name and remove button. It does nothing on a click itself; refresh()
// connects the button.
class FolderRow : public QWidget {
public:
    FolderRow(const QString& name, bool separatorAbove, QWidget* parent)
        : QWidget(parent)
        , m_separator(separatorAbove)
        , m_remove(new TrashButton(this))
        , m_name(makeTextLabel(name, Fonts::body(), Palette::textPrimary(), this))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 4, 6, 4);
        row->setSpacing(8);
        row->addWidget(new SymbolLabel(QStringLiteral("folder"), 15, Palette::textPrimary(), this));
        // Together with the Ignored policy this lets a long name shrink to the space left beside
        // the button instead of widening the list, which has no horizontal scroll bar.
        m_name->setMinimumWidth(1);
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_name, 1);
        row->addWidget(m_remove);
    }
    TrashButton* removeButton() const { return m_remove; }
    QString name() const { return m_name->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_separator)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(12, 0, width() - 24, 1), Palette::placeholder());
    }

private:
    bool m_separator;
    TrashButton* m_remove;
    QLabel* m_name;
};

} // namespace

ManageSourcesView::ManageSourcesView(FullLibraryScanViewModel& engine, QWidget* parent)
    : SheetDialog(parent)
    , m_engine(engine)
    , m_done(new QPushButton(QStringLiteral("Done"), this))
    , m_empty(makeTextLabel(QStringLiteral("No folders added yet."), Fonts::callout(), Palette::textMuted(), this))
    , m_list(new QScrollArea(this))
    , m_rows(new QVBoxLayout)
    , m_add(new GradientPill(QStringLiteral("Add Folder..."), this))
    , m_refresh(this, &engine, [this] { refresh(); })
{
    setWindowTitle(QStringLiteral("Scan Sources"));
    setMinimumSize(420, 380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->addWidget(makeTextLabel(QStringLiteral("Scan Sources"), Fonts::bold(Fonts::title3()), Palette::textPrimary(), this));
    header->addStretch(1);
    // The sheet's one Return path; nothing else here is ever a default button.
    m_done->setAutoDefault(false);
    m_done->setDefault(true);
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    header->addWidget(m_done);
    column->addLayout(header);

    auto* caption = makeTextLabel(QStringLiteral("Trelvane always scans your Photos Library. Add local folders below to "
                                               "also include photos stored elsewhere on this computer."),
                                Fonts::caption(), Palette::textMuted(), this);
    caption->setWordWrap(true);
    column->addWidget(caption);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    // This label and the list both have stretch 1, and refresh() shows one of them at a time; a
    // hidden widget takes no layout space, so they swap in the same area.
    column->addWidget(m_empty, 1);

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumHeight(200);
    m_list->viewport()->setAutoFillBackground(false);
    // The list: a white rounded panel with a border; rows are separated by thin lines.
    auto* panel = new RoundedPanel(8, Palette::card(), Palette::border(), m_list);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 4, 0, 4);
    panelColumn->setSpacing(0);
    m_rows->setSpacing(0);
    // The rows have a layout of their own so that refresh() can append to it and still stay above
    // the stretch that follows.
    panelColumn->addLayout(m_rows);
    panelColumn->addStretch(1);
    // Comes after the layout is in place, as QScrollArea requires for its widget to show.
    m_list->setWidget(panel);
    column->addWidget(m_list, 1);

    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setFont(Fonts::system(13, QFont::Medium));
    m_add->setPadding(QMargins(12, 6, 12, 6));
    m_add->setCornerRadius(6);
    m_add->setFill(Palette::accent());
    connect(m_add, &QAbstractButton::clicked, this, [this] { FolderSourceActions::add(m_engine, m_add); });
    column->addWidget(m_add, 0, Qt::AlignLeft);

    connect(&engine, &FullLibraryScanViewModel::folderSourcesChanged, this, [this] { m_refresh.schedule(); });
    refresh();
}

QList<TrashButton*> ManageSourcesView::removeButtons() const
{
    QList<TrashButton*> buttons;
    // The cast holds because refresh() fills this list with FolderRow objects.
    for (QWidget* row : m_rowWidgets)
        buttons.append(static_cast<FolderRow*>(row)->removeButton());
    return buttons;
}

QStringList ManageSourcesView::listedNames() const
{
    QStringList names;
    for (QWidget* row : m_rowWidgets)
        names.append(static_cast<FolderRow*>(row)->name());
    return names;
}

void ManageSourcesView::refresh()
{
    // Old rows go later, not now: this may run inside one of their own clicks.
    for (QWidget* row : std::as_const(m_rowWidgets)) {
        m_rows->removeWidget(row);
        // Hidden at once, because until the deferred deletion the old row would stay visible over
        // the new ones.
        row->hide();
        row->deleteLater();
    }
    // Emptied before the loop, since an empty list marks the first row, which gets no separator:
    // three folders give two lines.
    m_rowWidgets.clear();
    const auto& sources = m_engine.folderSources();
    for (const FolderSource& source : sources) {
        auto* row = new FolderRow(source.name, !m_rowWidgets.isEmpty(), m_list->widget());
        // Copied, because source refers into the engine's list, which may have changed by the time
        // of the click.
        const QUuid id = source.id;
        connect(row->removeButton(), &QAbstractButton::clicked, this, [this, id] { FolderSourceActions::remove(m_engine, id); });
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
    }
    m_empty->setVisible(sources.isEmpty());
    m_list->setVisible(!sources.isEmpty());
}
