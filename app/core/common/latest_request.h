#pragma once

#include <QtGlobal>
#include <memory>

namespace velmora::app {

// Drops replies that arrive too late. A page keeps one per kind of load and takes a ticket
// before each request; after the await it goes on only while its ticket is the latest one, so a
// slow reply for the previous selection never fills the new one. A ticket also turns stale when
// the page (and with it this member) is gone, so it covers the check that the page still exists.
//
//   const LatestRequest::Ticket ticket = m_yearLoads.next();
//   const QJsonArray rows = co_await service.classes(yearId);
//   if (!ticket.isLatest())
//       co_return;
class LatestRequest {
public:
    class Ticket {
    public:
        bool isLatest() const {
            const std::shared_ptr<quint64> counter = m_counter.lock();
            return counter && *counter == m_number;
        }

    private:
        friend class LatestRequest;
        Ticket(const std::shared_ptr<quint64>& counter, quint64 number)
            : m_counter(counter)
            , m_number(number) {}

        std::weak_ptr<quint64> m_counter;
        quint64 m_number;
    };

    // A ticket for a new request; every earlier ticket stops being the latest.
    Ticket next() { return Ticket(m_counter, ++*m_counter); }
    // Makes every ticket handed out stale (the selection was cleared).
    void invalidate() { ++*m_counter; }

private:
    std::shared_ptr<quint64> m_counter = std::make_shared<quint64>(0);
};

} // namespace velmora::app
