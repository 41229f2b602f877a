#include "services/images/LoadsUnderWay.h"

#include <QHash>

namespace {

struct UnderWay {
    quint64 number;
    QFuture<void> ending;
};

QHash<QString, UnderWay>& loads()
{
    static QHash<QString, UnderWay> underWay;
    return underWay;
}

quint64 nextNumber()
{
    static quint64 number = 0;
    return ++number;
}

} // namespace

LoadsUnderWay::Registration::Registration(QString key)
    : m_key(std::move(key))
    , m_number(nextNumber())
{
    m_ending.start();
    loads().insert(m_key, {m_number, m_ending.future()});
}

LoadsUnderWay::Registration::~Registration()
{
    // Gone from the list first: a waiter that then finds nothing cached (the load failed or
    // was given up) starts a load of its own.
    if (const auto found = loads().constFind(m_key); found != loads().cend() && found->number == m_number)
        loads().erase(found);
    m_ending.finish();
}

std::optional<QFuture<void>> LoadsUnderWay::find(const QString& key)
{
    if (const auto found = loads().constFind(key); found != loads().cend())
        return found->ending;
    return std::nullopt;
}
