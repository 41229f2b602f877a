#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Which copy control shows "Copied" ("name", "path" or "path-icon"). Each copy starts its
// own timer that clears the label only if it still holds the label of that copy, so a copy
// with another control moves the confirmation there at once, and a second copy with the same
// control is cleared by the first copy's timer.
class CopyConfirmation {
public:
    static constexpr int durationMs = 1500;
    // Runs the callback after the delay, on the GUI thread; tests run it when they choose.
    using Scheduler = std::function<void(int delayMs, std::function<void()> callback)>;

    // `changed` runs whenever the label changes.
    explicit CopyConfirmation(Scheduler scheduler, std::function<void()> changed);

    const std::optional<QString>& label() const { return m_label; }
    bool shows(const QString& label) const { return m_label == label; }
    void flash(const QString& label);

private:
    void set(std::optional<QString> label);

    Scheduler m_scheduler;
    std::function<void()> m_changed;
    std::optional<QString> m_label;
    // Lets a timer that outlives this object do nothing.
    std::shared_ptr<CopyConfirmation*> m_alive;
};
