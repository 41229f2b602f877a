#pragma once

#include "app/shell/AppTab.h"

#include <QWidget>

#include <functional>

class FullLibraryScanViewModel;

// What a screen is given when it is built: the window's engine and, for the dashboard, a
// way to change the selected screen.
struct ScreenContext {
    FullLibraryScanViewModel& engine;
    std::function<void(AppTab)> select;
};

// Builds the screen for `tab`, anew on every call: the one place where screens are chosen.
QWidget* makeScreen(AppTab tab, const ScreenContext& context, QWidget* parent);
