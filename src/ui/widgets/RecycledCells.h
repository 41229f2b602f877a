#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

// The widgets of a virtualised view: one per key that is on screen, kept on that key while
// it stays on screen, handed to a new key when it leaves, and hidden while unused. At most
// `spare` unused widgets are kept; the rest are deleted, so the count stays bounded by what
// is visible however far the view scrolls.
class RecycledCells {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    explicit RecycledCells(QWidget* parent);
    ~RecycledCells();
    RecycledCells(const RecycledCells&) = delete;
    RecycledCells& operator=(const RecycledCells&) = delete;

    // Drops every widget: the next update() builds new ones with this factory.
    void setFactory(Factory factory);
    bool hasFactory() const { return bool(m_factory); }

    struct Assigned {
        quint64 key;
        QWidget* widget;
        bool needsBind;   // new to this key (or every key, when rebinding)
    };
    // Gives each wanted key a widget, in the order given; widgets of keys no longer wanted
    // are reused first. With `rebindAll`, every widget is reported as needing a bind.
    // Newly assigned widgets are returned hidden: the caller binds, places, then shows them.
    QList<Assigned> update(const QList<quint64>& wanted, int spare, bool rebindAll);

    QWidget* widgetFor(quint64 key) const { return m_bound.value(key); }
    // Bound and spare widgets alive now.
    int liveCount() const { return int(m_bound.size() + m_spare.size()); }

private:
    void discard(QWidget* widget);

    QWidget* m_parent;
    Factory m_factory;
    QHash<quint64, QWidget*> m_bound;
    std::vector<QWidget*> m_spare;
};
