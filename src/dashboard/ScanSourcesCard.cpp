/*
 * Creates four row widgets once and reuses them for whatever list showRows is given. A tap on a
 * row leaves the card as a signal carrying that row's data, and the footer button's click is
 * passed on as a request. The card itself changes no source.
 */
#include "dashboard/ScanSourcesCard.h"

#include "dashboard/CardFooterButton.h"
#include "dashboard/DashboardText.h"
#include "dashboard/SourceRowView.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/FitLabel.h"

#include <QVBoxLayout>

ScanSourcesCard::ScanSourcesCard(QWidget* parent)
    : DashboardCard(parent)
    , m_manage(new CardFooterButton(QStringLiteral("Manage Sources"), QStringLiteral("folder"),
                                    CardFooterButton::SymbolSide::leading, this))
{
    column()->addWidget(dashboardText(QStringLiteral("Scan Sources"), Fonts::headline(), Palette::textSecondary(), this));
    auto* list = new QVBoxLayout;
    list->setSpacing(10);
    column()->addLayout(list);
    for (int i = 0; i < 4; ++i) {
        auto* row = new SourceRowView(this);
        // A copy: the refresh the tap causes may redraw the row.
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            const DashboardFigures::SourceRow tapped = row->row();
            emit rowTapped(tapped);
        });
        list->addWidget(row);
        m_rows.append(row);
    }
    column()->addSpacing(4);
    // Absorbs spare height, so the button stays at the bottom when rows are hidden.
    column()->addStretch(1);
    column()->addWidget(m_manage);
    connect(m_manage, &QAbstractButton::clicked, this, &ScanSourcesCard::manageSourcesRequested);
}

// Fills the rows from the top and hides those left over: a list of two shows the first two widgets
// and hides the other two. Entries beyond the fourth are not drawn. A hidden widget keeps its
// earlier data until it is filled again.
void ScanSourcesCard::showRows(const QList<DashboardFigures::SourceRow>& rows)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setVisible(i < rows.size());
        if (i < rows.size())
            m_rows[i]->showRow(rows[i]);
    }
}
