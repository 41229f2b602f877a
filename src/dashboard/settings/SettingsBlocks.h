#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class PillButton;
class SwitchToggle;
class QVBoxLayout;

// The settings screen's own look: its accent, page and label colours, and the building
// blocks its sections are made of.
namespace SettingsStyle {
QColor accent();           // sRGB 0.4, 0.36, 0.98
QColor pageBackground();   // sRGB 0.96, 0.96, 0.98
QColor primaryLabel();
QColor secondaryLabel();
}

// Content on a white card with corner radius 12, a faint outline and a soft shadow.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column;
};

// A small coloured bar and a section title.
QWidget* makeSectionHeader(const QString& title, const QColor& color, QWidget* parent);
// A symbol on a square tinted with its colour.
QWidget* makeIconBox(const QString& symbol, const QColor& color, QWidget* parent);
// A small bold pill in `color` on that colour at 10 %.
PillButton* makeSettingsPill(const QString& title, const QColor& color, QWidget* parent);

// Icon, title and subtitle, and a switch. The switch only asks (toggleRequested); the owner
// decides and sets it.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    SwitchToggle* toggle() const { return m_toggle; }

private:
    SwitchToggle* m_toggle;
};
