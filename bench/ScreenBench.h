#pragma once

#include "platform/desktop/FreedesktopIntegration.h"
#include "ui/ScreenEnvironment.h"
#include "ui/desktop/FileDialogFolderChooser.h"
#include "ui/desktop/FileDialogImageChooser.h"
#include "ui/desktop/MessageBoxPresenter.h"

// The desktop half of a screen's environment, made as the window makes it, for benchmarks
// that show a screen over an engine of their own. Include a widget layer's header in the
// benchmark itself too, so it links that layer.
struct BenchDesktop {
    explicit BenchDesktop(QWidget* window)
        : presenter(window)
        , folderChooser(window)
        , imageChooser(window)
    {
    }

    ScreenEnvironment environment(FullLibraryScanViewModel& engine, Settings& settings)
    {
        return {engine, nullptr, [](AppTab) {}, settings, presenter, folderChooser, imageChooser, desktop, QString()};
    }

    MessageBoxPresenter presenter;
    FileDialogFolderChooser folderChooser;
    FileDialogImageChooser imageChooser;
    FreedesktopIntegration desktop;
};
