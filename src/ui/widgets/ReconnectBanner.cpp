/*
 * Keeps a column of warning rows in step with the engine: either of two engine signals runs
 * rebuild(), which throws away the rows and makes new ones from listedSources(). Nothing is cached
 * between rebuilds, so the engine is the one source of truth and, being held by reference, must
 * outlive the banner. A row's button only asks the engine to reconnect; the row goes when a later
 * signal leads to a rebuild without that source.
 */
#include "ui/widgets/ReconnectBanner.h"

#include "engine/FullLibraryScanViewModel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Shapes.h"
#include "ui/widgets/PillButton.h"
#include "ui/widgets/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ReconnectBanner::ReconnectBanner(FullLibraryScanViewModel& engine, Message message, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_message(std::move(message))
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(12, 12, 12, 12);
    m_rows->setSpacing(8);
    connect(&engine, &FullLibraryScanViewModel::folderSourcesChanged, this, &ReconnectBanner::rebuild);
    connect(&engine, &FullLibraryScanViewModel::sourcesNeedingReconnectChanged, this, &ReconnectBanner::rebuild);
    // The message function is called from here on, before the constructor returns, so whatever it
    // uses must be ready by then.
    rebuild();
}

QList<FolderSource> ReconnectBanner::listedSources() const
{
    QList<FolderSource> listed;
    const auto& needing = m_engine.sourcesNeedingReconnect();
    for (const FolderSource& source : m_engine.folderSources())
        if (source.isEnabled && needing.contains(source.id))
            listed.append(source);
    return listed;
}

void ReconnectBanner::rebuild()
{
    // Widgets go later, not now: the rebuild may run inside a row's own button click.
    auto discard = [](QWidget* widget) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    };
    // Layouts do not own the widgets placed in them, so each row is emptied and its widgets
    // discarded before the layout goes. Deleting only the row would leave its label and button on
    // the banner.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* child = row->takeAt(0)) {
                discard(child->widget());
                delete child;
            }
        }
        // For a row this is null, which discard() accepts; deleting the item then deletes the row
        // layout itself.
        discard(item->widget());
        delete item;
    }
    const QList<FolderSource> sources = listedSources();
    for (const FolderSource& source : sources) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 13, Palette::warning(), this));
        auto* text = new QLabel(m_message(source), this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(Fonts::caption());
        QPalette pal = text->palette();
        pal.setColor(QPalette::WindowText, Palette::textSecondary());
        text->setPalette(pal);
        row->addWidget(text, 1);
        auto* button = new PillButton(QStringLiteral("Reconnect"), this);
        // The click handler outlives this loop and its source list, so it captures a copy of the
        // id.
        const QUuid id = source.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_engine.reconnectFolderSource(id); });
        row->addWidget(button);
        m_rows->addLayout(row);
    }
    if (sources.isEmpty())
        hide();
    else if (parentWidget())
        show();
    else // shown by the layout it joins later, never as a window of its own
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

void ReconnectBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen straddles its path by half a pixel each side. The inset keeps the whole
    // outline inside: at width 200 the path runs from 0.5 to 199.5.
    const QPainterPath shape = Shapes::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    painter.fillPath(shape, Palette::withOpacity(Palette::warning(), 0.10));
    painter.setPen(QPen(Palette::withOpacity(Palette::warning(), 0.30), 1));
    painter.drawPath(shape);
}
