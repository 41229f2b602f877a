#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;
class Spinner;
class TapArea;

// The trailing control of a card or row: the vertical-ellipsis menu button, or while this
// person's photos are being exported a small spinner with "done/total".
class PersonMenuOrProgress : public QWidget {
    Q_OBJECT
public:
    PersonMenuOrProgress(int buttonPadding, QWidget* parent = nullptr);

    void showMenuButton();
    void showProgress(const QString& text);
    bool isShowingProgress() const;
    TapArea* menuButton() const { return m_button; }
    QString progressText() const;

signals:
    // With the point under the button's bottom-left corner, where the menu opens.
    void menuRequested(const QPoint& globalPosition);

private:
    QStackedLayout* m_stack;
    TapArea* m_button;
    QWidget* m_progress;
    QLabel* m_progressLabel;
};
