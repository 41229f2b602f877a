/*
 * Holds a label for a fixed time and reports each change, leaving the timing to the scheduler it
 * is given.
 */
#include "viewer/CopyConfirmation.h"

#include <memory>

CopyConfirmation::CopyConfirmation(Scheduler scheduler, std::function<void()> changed)
    : m_scheduler(std::move(scheduler)), m_changed(std::move(changed)), m_alive(std::make_shared<CopyConfirmation*>(this))
{
}

void CopyConfirmation::flash(const QString& label)
{
    set(label);
    std::weak_ptr<CopyConfirmation*> alive = m_alive;
    m_scheduler(durationMs, [alive, label] {
        const auto self = alive.lock();
        if (self && (*self)->m_label == label)
            (*self)->set(std::nullopt);
    });
}

void CopyConfirmation::set(std::optional<QString> label)
{
    // Flashing the label already held reports no change, though flash() still schedules another
    // clear.
    if (m_label == label)
        return;
    m_label = std::move(label);
    if (m_changed)
        m_changed();
}
