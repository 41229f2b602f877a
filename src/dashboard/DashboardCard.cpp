/*
 * Gives the widget its background effect and an empty padded column that each card then fills.
 */
#include "dashboard/DashboardCard.h"

#include "ui/theme/CardBackground.h"

#include <QVBoxLayout>

DashboardCard::DashboardCard(QWidget* parent, int padding)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setGraphicsEffect(new CardBackground(this));
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(10);
}
