#include "services/images/LoadsUnderWay.h"

namespace {

QHash<QString, LoadUnderWay*>& loads()
{
    static QHash<QString, LoadUnderWay*> underWay;
    return underWay;
}

} // namespace

LoadsUnderWay::Registration::Registration(QString key)
    : m_key(std::move(key))
    , m_load(new LoadUnderWay)
{
    loads().insert(m_key, m_load);
}

LoadsUnderWay::Registration::~Registration()
{
    // Gone from the list first: a waiter woken below that finds nothing cached (the load
    // failed or was given up) starts a load of its own.
    if (loads().value(m_key) == m_load)
        loads().remove(m_key);
    emit m_load->ended();
    m_load->deleteLater();
}

LoadUnderWay* LoadsUnderWay::find(const QString& key)
{
    return loads().value(key);
}
