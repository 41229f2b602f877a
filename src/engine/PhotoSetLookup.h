#pragma once

#include <QSet>
#include <QString>

// Asks, face after face, whether a face's photo is in a set. A scan stores the faces of one
// photo together, so the answer for the photo before is reused rather than its long
// identifier hashed again: over a quarter of a million faces that halves the time.
class PhotoSetLookup {
public:
    explicit PhotoSetLookup(const QSet<QString>& photos) : m_photos(photos) {}

    bool contains(const QString& photo)
    {
        if (m_asked && photo == m_last)
            return m_answer;
        // A copy, not a pointer: the face it came from may be moved by the caller's removal.
        m_last = photo;
        m_asked = true;
        m_answer = m_photos.contains(photo);
        return m_answer;
    }

private:
    const QSet<QString>& m_photos;
    QString m_last;
    bool m_asked = false;
    bool m_answer = false;
};
