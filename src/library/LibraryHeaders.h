#pragma once

#include "ui/widgets/TapArea.h"

#include <QWidget>

class QLabel;
class SymbolLabel;

// The Library screen's source menu button: the source's symbol, its label with the count (or
// "Select Source") and a chevron on a bordered card-coloured rounded rectangle.
class SourceMenuButton : public TapArea {
    Q_OBJECT
public:
    explicit SourceMenuButton(QWidget* parent = nullptr);
    void show(const QString& symbol, const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolLabel* m_symbol;
    QLabel* m_text;
};

// The header of one month section: its title, the count, and "Show All" or "Show Less" when
// the month holds more photos than a collapsed section shows.
class MonthHeader : public QWidget {
    Q_OBJECT
public:
    // Room above the title that, with the grid's spacing, sets sections apart, and the gap
    // between the title and the month's first row.
    static constexpr int spaceAbove = 14;
    static constexpr int spaceBelow = 10;
    static int preferredHeight();

    explicit MonthHeader(QWidget* parent = nullptr);
    void bind(const QString& title, const QString& countText, bool hasToggle, bool expanded);
    QString title() const;
    QString toggleText() const;

signals:
    void toggleRequested(const QString& title);

private:
    QLabel* m_title;
    QLabel* m_count;
    TapArea* m_toggle;
    QLabel* m_toggleText;
};
