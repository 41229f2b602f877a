/*
 * Checks the name filter offered for image files, then runs file dialogs through the chooser's
 * coroutine. A request is started, its dialog is found once visible and answered, and the task
 * then yields the path or nullopt. One case destroys the parent window instead of answering, and
 * the request must still finish.
 */
#include "ui/desktop/FileDialogImageChooser.h"

#include "platform/decoders/ImageDecoder.h"

#include <QCoroTask>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Passes over dialogs that are closed but still children of the window, so it also works for a
// second request. Returns null if none shows within two seconds.
QFileDialog* visibleDialog(QWidget& window)
{
    QFileDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QFileDialog* d : window.findChildren<QFileDialog*>())
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    }, 2000);
    return dialog;
}

TEST(FileDialogImageChooser, filtersByEveryDecodableExtensionInBothCases)
{
    const QString filter = FileDialogImageChooser::nameFilter();
    // Takes what stands between the parentheses: "X (*.png *.PNG)" gives "*.png *.PNG".
    const QString inside = filter.section(u'(', 1).chopped(1);
    const QStringList listed = inside.split(u' ', Qt::SkipEmptyParts);
    // The exact count leaves no room for extra patterns once the loop has found each expected one.
    EXPECT_EQ(listed.size(), ImageDecoder::imageExtensions().size() * 2);
    for (const QString& extension : ImageDecoder::imageExtensions()) {
        EXPECT_TRUE(listed.contains(QStringLiteral("*.") + extension)) << extension.toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("*.") + extension.toUpper())) << extension.toStdString();
    }
}

TEST(FileDialogImageChooser, asksWindowModallyForOneExistingFileAndReportsTheChoice)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("Face.JPG"));
    // ExistingFile mode accepts only a file that is on disk; an empty one is enough.
    QFile(photo).open(QIODevice::WriteOnly);
    QWidget window;
    window.show();
    FileDialogImageChooser chooser(&window);

    auto cancelled = chooser.chooseImageFile({QStringLiteral("Choose"), QStringLiteral("Choose a photo")});
    QFileDialog* dialog = visibleDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{FileDialogImageChooser::nameFilter()});
    dialog->reject();
    EXPECT_EQ(QCoro::waitFor(std::move(cancelled)), std::nullopt);

    auto chosen = chooser.chooseImageFile({});
    dialog = visibleDialog(window);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder.path());
    dialog->selectFile(photo);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog narrows it to protected
    EXPECT_EQ(QCoro::waitFor(std::move(chosen)), std::optional<QString>(photo));
}

TEST(FileDialogImageChooser, aWindowClosedWhileTheDialogIsOpenGivesNothing)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    FileDialogImageChooser chooser(window.get());
    // The outer optional tells whether the coroutine has finished, the inner one what it returned,
    // so "finished without a choice" differs from "still waiting".
    std::optional<std::optional<QString>> answer;
    // The captures live in the lambda object, not in the coroutine's frame, so the lambda has to
    // stay alive until the task is done.
    auto ask = [&]() -> QCoro::Task<> { answer = co_await chooser.chooseImageFile({}); };
    auto task = ask();
    ASSERT_NE(visibleDialog(*window), nullptr);
    // Deleting the window also deletes the dialog, its child, before anyone has answered it.
    window.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
    EXPECT_EQ(*answer, std::nullopt);
}

} // namespace
