#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <optional>

// Picture loads under way, by cache key. A decode cannot stop once begun, so a second request
// for a picture already being loaded waits for that load and takes its result from the cache
// instead of decoding the same photo again: a strip cell that leaves and comes back with every
// step would otherwise start another decode each time (seconds of work for a HEIC photo) and
// take every load slot. GUI thread only, like the load slots.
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
        quint64 m_number;
        QPromise<void> m_ending;
    };

    // Finishes when the load of `key` under way ends; nothing when none is.
    static std::optional<QFuture<void>> find(const QString& key);
};
