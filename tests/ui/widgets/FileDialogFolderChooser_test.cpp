#include "ui/desktop/FileDialogFolderChooser.h"

#include <QCoroTask>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

} // namespace
