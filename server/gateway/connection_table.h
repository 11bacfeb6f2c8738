#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace velmora::gateway {

// Who holds the gateway's connections, and who gives way when they are all taken.
//
// An address holds at most its own limit of places. When a newcomer finds no free place, the
// first of these gives way, the one that has waited longest within each:
//   1. a connection that only holds its place (new and silent, or kept alive after one request)
//      of an address holding more places than the newcomer's, and more than one;
//   2. the oldest request still arriving of the address holding the most, if it holds at least
//      two more places than the newcomer's;
//   3. for a newcomer whose address holds nothing: a connection that only holds its place, then a
//      kept-alive one in use (it has carried more than one request), of any address;
//   4. a kept-alive connection of the newcomer's own address, one in use last.
// Steps 1 to 3 are only for a newcomer whose address holds less than its share (the table divided
// among the addresses holding places), or nothing, and only when the whole table is full; a full
// address goes straight to step 4. When none gives way, the newcomer is refused. A connection whose
// request has begun to arrive is never taken as one without a request: it is answered instead.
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
        // Bytes of a request have arrived that the connection has not read yet. Asked under the
        // table's lock about a connection the table holds as without a request.
        virtual bool asking() const = 0;
    };

    struct Holder;
    // A connection's entry, kept by the connection and changed under the table's lock only.
    struct Place {
        Holder* holder = nullptr; // its address's, until it leaves or its place is taken
        std::weak_ptr<Member> member;
        std::list<Place*>* stage = nullptr; // the list it waits in, while it may give way
        std::list<Place*>::iterator inStage;
        uint64_t since = 0; // when it entered that list
        size_t served = 0;  // requests it has carried
    };

    explicit ConnectionTable(Limits limits);

    // Counts a new connection from `address`, which has sent nothing yet. A connection that gives
    // way for it is named in `evicted` (its place already taken); false when the newcomer is
    // refused.
    bool admit(const std::string& address, const std::shared_ptr<Member>& member, Place& place,
               std::shared_ptr<Member>& evicted);
    // The connection waits for its next request on a kept-alive connection.
    void idle(Place& place);
    // A request is arriving: its first bytes came (or were left over from the last one), or its
    // head is in and its body is still coming. False when the place was given away meanwhile.
    bool begun(Place& place);
    // The request is in whole, or is being answered: the connection does not give way until it
    // waits again (for its body, or for its next request). False when the place was given away
    // meanwhile.
    bool busy(Place& place);
    void release(Place& place);

    // Three quarters of the table or more are taken.
    bool pressed() const;
    size_t held() const { return held_.load(std::memory_order_relaxed); }

    // The lists a connection without a request waits in, and the ranks that order the addresses
    // by the places they hold and by their connection of that rank that has waited longest.
    enum Kind : size_t { Fresh, KeptOnce, InUse, Arriving, kKinds };
    enum Rank : size_t { OnlyHolding, InUseRank, ArrivingRank, kRanks };
    using Key = std::pair<size_t, uint64_t>;

    struct Holder {
        std::string address;
        size_t held = 0;
        std::array<std::list<Place*>, kKinds> waiting; // longest waiting first
        std::array<std::optional<Key>, kRanks> keys;   // in the ranks, while it is in them
    };

private:
    struct Ready {
        Place* place = nullptr;
        std::shared_ptr<Member> member;
        explicit operator bool() const { return place != nullptr; }
    };
    // The connection that gives way for a newcomer of `mine` in a full table or address.
    Ready giver(Holder& mine);
    // Of the addresses holding more than `held` places, the connection of `rank` that has waited
    // longest.
    Ready longestWaiting(Rank rank, size_t held);
    // The oldest request still arriving of the address holding the most, if it holds more than
    // `held` places.
    Ready oldestArriving(size_t held);
    // The first of the holder's `kind` list that may give way now: connections that are ending
    // leave it, and those whose request has arrived meanwhile count as arriving.
    Ready firstReady(Holder& holder, Kind kind);

    // Applies `change` to the holder and keeps its keys in the ranks current.
    template <typename Change> void update(Holder& holder, Change change);
    void enter(Place& place, Kind kind);
    void leave(Place& place);
    // Gives the place up; its holder is forgotten when it has nothing left, unless it is `keep`.
    void take(Place& place, const Holder* keep);

    const Limits limits_;
    std::mutex mutex_;
    std::atomic<size_t> held_{0};
    uint64_t clock_ = 0;
    std::unordered_map<std::string, Holder> holders_; // addresses holding a place
    std::array<std::map<Key, Holder*>, kRanks> ranks_;
};

} // namespace velmora::gateway
