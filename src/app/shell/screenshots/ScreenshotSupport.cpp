/*
 * Composes pictures of the window, writes them to disk and answers the folder chooser from a
 * coroutine, so the scenes can run unattended; a failed write or missing dialog is reported, not
 * thrown.
 */
#include "app/shell/screenshots/ScreenshotSupport.h"

#include "app/shell/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

using namespace std::chrono_literals;

void saveScreenshot(const QPixmap& picture, const QString& path)
{
    if (!picture.save(path))
        qWarning("screenshot: cannot write %s", qPrintable(path));
}

QPixmap windowWithSheet(MainWindow* window, QWidget* sheet)
{
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    // Dimmed before the sheet is drawn, so the sheet keeps its full brightness.
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
    const QPixmap sheetPicture = sheet->grab();
    painter.drawPixmap((picture.width() - sheetPicture.width()) / 2, 36, sheetPicture);
    return picture;
}

QCoro::Task<bool> chooseFolderInDialog(QString folder)
{
    QFileDialog* dialog = nullptr;
    auto found = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QFileDialog*>(widget); candidate && candidate->isVisible())
                dialog = candidate;
        return dialog != nullptr;
    };
    QCoro::Task<bool> opening = waitUntil(found, 5s);
    if (!co_await opening)
        co_return false;
    // For "/tmp/shots" the dialog opens on "/tmp" and selects "shots".
    dialog->setDirectory(QFileInfo(folder).path());
    dialog->selectFile(QFileInfo(folder).fileName());
    // accept() is protected in QFileDialog but public in QDialog; the virtual call still reaches
    // the override.
    static_cast<QDialog*>(dialog)->accept(); // the file dialog's own check of the choice runs
    co_return true;
}
