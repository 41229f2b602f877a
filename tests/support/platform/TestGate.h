#pragma once

#include <QObject>

// Something a test coroutine can wait on until the test lets it go. Its signal is public on
// purpose: a coroutine awaiting a Qt private signal is handed a null reference for the
// signal's private tag when the queued call arrives.
class TestGate final : public QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }

signals:
    void opened();
};
