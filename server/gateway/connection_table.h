#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace velmora::gateway {

// Who holds the gateway's connections, and who gives way when they are all taken. Every address
// may hold up to its own limit; when the whole table is full, a newcomer from an address that
// holds less than its share (the table divided among the addresses holding places) takes the
// place of the oldest connection, from the address holding the most, that may give way: one
// waiting for its next request (kept alive) or one whose request has not fully arrived yet. A
// newcomer of a full address, or of one that holds its share already, may take only the place of
// its own address's oldest kept-alive connection; without one it is refused.
class ConnectionTable {
public:
    struct Limits {
        size_t total = 4096;
        size_t perAddress = 1024;
    };

    // A connection that can be asked to give way. giveWay is called outside the table's lock and
    // must only hand the work to the connection's own thread: whether the connection ends quietly
    // (it waited for its next request) or answers first (its request has begun) is its own stage.
    class Member {
    public:
        virtual ~Member() = default;
        virtual void giveWay() = 0;
    };

    struct Holder;
    // A connection's entry, kept by the connection and changed under the table's lock only.
    struct Place {
        Holder* holder = nullptr; // its address's, until it leaves or its place is taken
        std::weak_ptr<Member> member;
        std::list<Place*>* stage = nullptr; // the list it waits in, while it may give way
        std::list<Place*>::iterator inStage;
        uint64_t since = 0; // when it entered that list
    };

    explicit ConnectionTable(Limits limits);

    // Counts a new connection from `address`, waiting for its first request. A connection that
    // gives way for it is named in `evicted` (its place already taken); false when the newcomer is
    // refused.
    bool admit(const std::string& address, const std::shared_ptr<Member>& member, Place& place,
               std::shared_ptr<Member>& evicted);
    // The connection waits for its next request on a kept-alive connection.
    void idle(Place& place);
    // A request has begun (its first bytes came, or were left over from the last one). False when
    // the place was given away meanwhile.
    bool waiting(Place& place);
    // The request's head is in: from now on the connection does not give way. False when the
    // place was given away meanwhile.
    bool busy(Place& place);
    void release(Place& place);

    // Three quarters of the table or more are taken.
    bool pressed() const;
    size_t held() const { return held_.load(std::memory_order_relaxed); }

    struct Holder {
        std::string address;
        size_t held = 0;
        std::list<Place*> waiting; // connections whose request has begun, oldest first
        std::list<Place*> idle;    // kept-alive connections, longest waiting first
        bool ranked = false;       // in `ranked_`
    };

private:
    // Applies `change` to the holder and keeps its rank (and its entry) current.
    template <typename Change> void update(Holder& holder, Change change);
    void forget(const Holder& holder); // one that holds nothing any more
    void enter(Place& place, std::list<Place*>& stage);
    void leave(Place& place);
    // The oldest connection of the lists that can still be told: it loses its place.
    // The holder is forgotten when it has nothing left, unless it is `keep`.
    std::shared_ptr<Member> takeOldest(Holder& holder, bool idleOnly, const Holder* keep);
    // From the address holding the most among those with a connection that may give way, if it
    // holds more than one place beyond `held`.
    std::shared_ptr<Member> takeFromHeaviest(size_t held, const Holder* keep);

    const Limits limits_;
    std::mutex mutex_;
    std::atomic<size_t> held_{0};
    uint64_t clock_ = 0;
    std::unordered_map<std::string, Holder> holders_; // addresses holding a place
    // Holders with a connection that may give way, by the places they hold.
    std::set<std::pair<size_t, Holder*>> ranked_;
};

} // namespace velmora::gateway
