#pragma once

#include "ui/AppTab.h"

#include <QString>

#include <functional>

class DesktopIntegration;
class FolderChooser;
class FullLibraryScanViewModel;
class ImageFileChooser;
class Presenter;
class Settings;
class SimilarFacesViewModel;

// What every screen is given when it is built. Everything referred to outlives every screen,
// so a screen may keep a copy. The application builds it from the window's collaborators;
// tests build it from fakes.
struct ScreenEnvironment {
    FullLibraryScanViewModel& engine;
    // Set once the window's similar-face model exists.
    SimilarFacesViewModel* similarFaces = nullptr;
    // Switches the sidebar selection; this deletes the screen that calls it (later, not now).
    std::function<void(AppTab)> select;
    // The one shared store, also the engine's.
    Settings& settings;
    Presenter& presenter;
    FolderChooser& folderChooser;
    ImageFileChooser& imageChooser;
    DesktopIntegration& desktop;
    // Absolute path of the photo library's folder, for "Open in Photos".
    QString photoLibraryFolder;
};
