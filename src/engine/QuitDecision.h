#pragma once

#include "platform/desktop/Presenter.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

// Whether a quit that would drop unsaved changes goes on. The user answers "Quit Without
// Saving?", unless the quit has become one that cannot be declined (a signal from the
// session or the system: nobody may be there to answer). From then on nothing is asked,
// and a question open at that moment is settled as if "Quit Anyway" had been chosen.
class QuitDecision : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        declined,
        quit,              // the user agreed, or the quit could not be declined before asking
        insistedWhileAsking, // settled by a quit that cannot be declined while the question was open
    };

    // Asks `question` through `presenter`, or asks nothing when there is no presenter or the
    // quit can no longer be declined.
    QCoro::Task<Outcome> decide(std::shared_ptr<Presenter> presenter, AlertRequest question, int quitButton);

    void insist();
    bool insisted() const { return m_insisted; }

signals:
    // The open question was answered, or the quit was insisted on.
    void settled();

private:
    bool m_insisted = false;
};
