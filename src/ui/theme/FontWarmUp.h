#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QTimer>

// Loads the interface's fonts while the GUI thread has nothing else to do (the engine reads
// the scan data on a worker), one font per turn, so the first screen's build and paint find
// their faces, sizes and glyphs ready instead of loading them all in one long turn.
class FontWarmUp : public QObject {
public:
    explicit FontWarmUp(QObject* parent = nullptr);

    // The text styles and the weights and sizes the screens draw with.
    static QList<QFont> interfaceFonts();

    void start();
    void stop();
    bool isDone() const { return m_next >= m_fonts.size(); }

private:
    void warmNext();

    QList<QFont> m_fonts;
    qsizetype m_next = 0;
    QTimer m_turns;
};
