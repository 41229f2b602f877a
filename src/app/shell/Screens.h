#pragma once

#include "ui/AppTab.h"
#include "ui/ScreenEnvironment.h"

#include <QWidget>

// Builds the screen for `tab`, anew on every call: the one place where screens are chosen.
QWidget* makeScreen(AppTab tab, const ScreenEnvironment& environment, QWidget* parent);
