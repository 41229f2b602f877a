/*
 * Opens folder dialogs through the chooser's coroutine and answers them from the test. A request
 * puts its dialog on screen without blocking, so the test finds it among the window's children,
 * inspects it, accepts or rejects it, and only then waits on the task for the result: a path, or
 * nullopt after a rejection.
 */
#include "ui/desktop/FileDialogFolderChooser.h"
#include "ui/desktop/TitleBarFit.h"

#include <QCoroTask>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the event loop for up to two seconds until the dialog shows. After a timeout the result is
// the last lookup: null, or a dialog that is still hidden.
QFileDialog* openDialog(QWidget& window)
{
    QFileDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = window.findChild<QFileDialog*>()) && dialog->isVisible(); }, 2000);
    return dialog;
}

TEST(FileDialogFolderChooser, asksForAFolderWindowModallyAndReportsTheChoice)
{
    QTemporaryDir start;
    QWidget window;
    window.show();
    FileDialogFolderChooser chooser(&window);

    auto cancelled = chooser.chooseFolder({QStringLiteral("Add"), QStringLiteral("Choose a folder"), start.path(), false});
    QFileDialog* dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Add"));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(start.path()).absolutePath());
    dialog->reject();
    EXPECT_EQ(QCoro::waitFor(std::move(cancelled)), std::nullopt);

    auto chosen = chooser.chooseFolder({{}, {}, start.path(), true});
    // The rejected dialog may still be a child of the window, so this search takes only a visible
    // one. Clearing the pointer first keeps the old value from ending the wait at once.
    dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QFileDialog* d : window.findChildren<QFileDialog*>())
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }, 2000);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(start.path());
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog narrows it to protected
    const std::optional<QString> folder = QCoro::waitFor(std::move(chosen));
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, QDir(start.path()).absolutePath());
}

// The request's message is the dialog's title; the export chooser's is a whole sentence.
TEST(FileDialogFolderChooser, opensWideEnoughForItsWholeTitle)
{
    QWidget window;
    window.show();
    FileDialogFolderChooser chooser(&window);
    const QString message = QStringLiteral("Choose a folder to export the selected photos into. Set a default in "
                                           "Settings to skip this next time.");
    auto choosing = chooser.chooseFolder({QStringLiteral("Export Here"), message, {}, true});
    QFileDialog* dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), message);
    const int free = dialog->screen()->availableGeometry().width();
    // The full title width is required only as far as the screen allows: a title needing 1200
    // pixels on a 1000-pixel screen asks for 1000. The dialog's own minimum may still exceed a
    // very narrow screen.
    EXPECT_GE(dialog->width(), std::min(TitleBarFit::width(message), free));
    EXPECT_LE(dialog->width(), std::max(free, dialog->minimumSizeHint().width()));
    dialog->reject();
    EXPECT_EQ(QCoro::waitFor(std::move(choosing)), std::nullopt);
}

} // namespace
