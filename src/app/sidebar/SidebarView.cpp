/*
 * Builds the sidebar column once and afterwards only passes state down to its rows. A click on a
 * row is sent out as tabActivated() and changes nothing here; the highlight moves when
 * setSelection() is called. The engine's scanning signal leads to updateLocks(), which reads the
 * current state afresh. Rows are found through one map from tab to row, filled in the constructor
 * before either update can run.
 */
#include "app/sidebar/SidebarView.h"

#include "app/sidebar/SidebarRow.h"
#include "app/sidebar/SupportButton.h"
#include "engine/FullLibraryScanViewModel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

QWidget* header(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 16);
    row->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setFixedSize(40, 40);
    // Passing the pixel ratio asks for an icon sharp enough for the display while the label stays
    // 40 points wide.
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(40, 40), box->devicePixelRatioF()));
    row->addWidget(icon);
    auto* name = new QLabel(QStringLiteral("Trelvane"), box);
    name->setFont(Fonts::bold(Fonts::title3()));
    QPalette pal = name->palette();
    pal.setColor(QPalette::WindowText, Palette::textSecondary());
    name->setPalette(pal);
    row->addWidget(name, 1);
    return box;
}

QLabel* makerLogo(QWidget* parent)
{
    auto* logo = new QLabel(parent);
    logo->setAccessibleName(QStringLiteral("Calvora"));
    logo->setAlignment(Qt::AlignCenter);
    // The height is fixed before the image is loaded, so the column keeps its shape when the image
    // cannot be read and the label stays empty.
    logo->setFixedHeight(70);
    QSvgRenderer renderer(QStringLiteral(":/images/CalvoraLogo.svg"));
    if (renderer.isValid()) {
        // The image is fitted into the box without distortion: one of 308 by 70 becomes 154 by 35.
        const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(154, 70), Qt::KeepAspectRatio);
        const qreal dpr = parent->devicePixelRatioF();
        // Drawn in device pixels: at a ratio of 2, those 154 by 35 points become a pixmap of 308
        // by 70. Setting the ratio afterwards makes it show at the intended size.
        QPixmap pixmap((fitted * dpr).toSize());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
        // The painter has to release the pixmap before it is altered and handed to the label.
        painter.end();
        pixmap.setDevicePixelRatio(dpr);
        logo->setPixmap(pixmap);
    }
    return logo;
}

} // namespace

SidebarView::SidebarView(FullLibraryScanViewModel& engine, SupportContact& support, DesktopIntegration& desktop,
                         Presenter& presenter, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_support(new SupportButton(support, desktop, presenter, this))
{
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(header(this));
    for (AppTab tab : allAppTabs()) {
        auto* row = new SidebarRow(tab, this);
        m_rows.insert(tab, row);
        // The tab is captured by value because the loop variable is gone by the time a click
        // arrives.
        connect(row, &QAbstractButton::clicked, this, [this, tab] { emit tabActivated(tab); });
        column->addWidget(row);
    }
    column->addStretch(1);
    auto* supportRow = new QHBoxLayout;
    supportRow->setContentsMargins(12, 0, 12, 6);
    supportRow->addWidget(m_support);
    column->addLayout(supportRow);
    column->addWidget(makerLogo(this));
    column->addSpacing(8 - column->spacing());

    connect(&engine, &FullLibraryScanViewModel::isScanningChanged, this, &SidebarView::updateLocks);
    // The signal reports only later changes, so a scan already running when the sidebar is built
    // is picked up here.
    updateLocks();
    setSelection(m_selection);
}

void SidebarView::setSelection(AppTab tab)
{
    m_selection = tab;
    // Going through all the rows also clears the old highlight; rows whose state is unchanged
    // return early without repainting.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setSelected(it.key() == tab);
}

void SidebarView::updateLocks()
{
    const bool scanning = m_engine.isScanning();
    // Once scanning ends the condition is false for each row, so this same loop unlocks them.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setLocked(scanning && it.key() != AppTab::people);
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::sidebarBackground());
}
