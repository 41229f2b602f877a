#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Picture loads under way, by cache key. A decode cannot stop once begun, so a second request
// for a picture already being loaded waits for that load and takes its result from the cache
// instead of decoding the same photo again: a strip cell that leaves and comes back with every
// step would otherwise start another decode each time (seconds of work for a HEIC photo) and
// take every load slot. GUI thread only, like the load slots.
class LoadUnderWay : public QObject {
    Q_OBJECT
signals:
    void ended();
};

class LoadsUnderWay {
public:
    // Marks the load of a key as under way for its lifetime; ending wakes those waiting for it.
    class Registration {
    public:
        explicit Registration(QString key);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        QString m_key;
        LoadUnderWay* m_load;
    };

    // The load of `key` under way, or null.
    static LoadUnderWay* find(const QString& key);
};
