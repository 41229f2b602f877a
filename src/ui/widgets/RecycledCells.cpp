/*
 * Moves widgets between a map of those bound to a key and a stack of hidden spares. Each update()
 * keeps the widgets whose keys are still wanted, turns the others into spares, serves new keys
 * from the spares or the factory, and last trims the surplus.
 */
#include "ui/widgets/RecycledCells.h"

RecycledCells::RecycledCells(QWidget* parent)
    : m_parent(parent)
{
}

// Nothing is deleted here: the widgets are children of m_parent, which owns them.
RecycledCells::~RecycledCells() = default;

void RecycledCells::setFactory(Factory factory)
{
    for (QWidget* widget : std::as_const(m_bound))
        discard(widget);
    for (QWidget* widget : m_spare)
        discard(widget);
    m_bound.clear();
    m_spare.clear();
    m_factory = std::move(factory);
}

void RecycledCells::discard(QWidget* widget)
{
    // Later, not now: the widget may be the one whose own event led here (a click that
    // changed the data).
    widget->hide();
    widget->deleteLater();
}

QList<RecycledCells::Assigned> RecycledCells::update(const QList<quint64>& wanted, int spare, bool rebindAll)
{
    QList<Assigned> assigned;
    if (!m_factory)
        return assigned;
    assigned.reserve(wanted.size());
    QHash<quint64, QWidget*> kept;
    kept.reserve(wanted.size());
    for (quint64 key : wanted) {
        // Taking kept widgets out leaves m_bound with just those whose keys are no longer wanted.
        // Going from keys 2, 3, 4 to 3, 4, 5, widget 2 becomes a spare and is then bound to 5.
        if (QWidget* widget = m_bound.take(key))
            kept.insert(key, widget);
    }
    for (QWidget* widget : std::as_const(m_bound)) {
        widget->hide();
        m_spare.push_back(widget);
    }
    for (quint64 key : wanted) {
        if (QWidget* widget = kept.value(key)) {
            assigned.append({key, widget, rebindAll});
            continue;
        }
        QWidget* widget = nullptr;
        if (!m_spare.empty()) {
            widget = m_spare.back();
            m_spare.pop_back();
        } else {
            widget = m_factory(m_parent);
            if (!widget) {
                qWarning("A virtualised view's cell factory made no widget; the item stays empty");
                // The key gets no entry, so the result can be shorter than `wanted`; the next
                // update() that wants it tries the factory again.
                continue;
            }
            // Covers a factory that ignored its argument: without the parent the widget would be a
            // window of its own, with no owner.
            widget->setParent(m_parent);
            widget->hide();
        }
        kept.insert(key, widget);
        assigned.append({key, widget, true});
    }
    m_bound = std::move(kept);
    while (int(m_spare.size()) > std::max(0, spare)) {
        discard(m_spare.back());
        m_spare.pop_back();
    }
    return assigned;
}
