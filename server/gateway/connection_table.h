#pragma once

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

// Who holds the gateway's connections, and who gives way when they are all taken. Every address
// may hold up to its own limit. When the whole table is full, a newcomer from an address that
// holds nothing, or less than its share (the table divided among the addresses holding places),
// takes the place of a connection of an address holding more than the newcomer's: the one that has
// waited longest without a request (a new one that has sent nothing yet, or a kept-alive one
// waiting for its next request) that only holds its place (it has carried one request at most);
// failing that, the oldest request still arriving (its head or its body) of the address holding
// the most. One that holds nothing takes a place wherever it is, but of an address holding a
// single place (a caller like itself, whose request may be on its way) only when no heavier
// address gives way, and a kept-alive connection in use (it has carried more than one request, as
// one used every few seconds has) only when nothing else does: the longest waiting of those. A
// newcomer of a full address, or of one that holds its share already, may take only the place of
// its own address's kept-alive connection that has waited longest. A connection whose request has
// begun to arrive is never taken as one without a request: it is answered instead.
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

    struct Holder {
        std::string address;
        size_t held = 0;
        // Connections without a request, longest waiting first: new ones that have sent nothing,
        // kept-alive ones that have carried one request, and those that have carried more.
        std::list<Place*> fresh;
        std::list<Place*> idleOnce;
        std::list<Place*> inUse;
        std::list<Place*> begun; // connections whose request is arriving, oldest first
        // Its keys in the ranks while it is in them: the places it held then, and when the one
        // of its connections of that rank that has waited longest began to wait.
        std::optional<std::pair<size_t, uint64_t>> holdingKey;
        std::optional<std::pair<size_t, uint64_t>> inUseKey;
        std::optional<std::pair<size_t, uint64_t>> begunKey;
    };

private:
    // Applies `change` to the holder and keeps its ranks current.
    template <typename Change> void update(Holder& holder, Change change);
    void forget(const Holder& holder); // one that holds nothing any more
    void enter(Place& place, std::list<Place*>& stage);
    void leave(Place& place);
    // The place is given up for a newcomer; its holder is forgotten when it has nothing left,
    // unless it is `keep`.
    std::shared_ptr<Member> take(Place& place, const std::shared_ptr<Member>& member,
                                 const Holder* keep);
    // The first of `list` that may give way now: connections that are ending leave it, and those
    // whose request has arrived meanwhile count as begun.
    struct Ready {
        Place* place = nullptr;
        std::shared_ptr<Member> member;
    };
    Ready firstReady(Holder& holder, std::list<Place*>& list);
    using Rank = std::map<std::pair<size_t, uint64_t>, Holder*>;
    // The connection of `rank` that has waited longest, of the addresses holding more than `held`
    // places.
    std::shared_ptr<Member> takeLongestWaiting(Rank& rank, size_t held, const Holder* keep);
    // The oldest request still arriving of the address holding the most, if it holds more than
    // `held` places.
    std::shared_ptr<Member> takeOldestBegun(size_t held, const Holder* keep);
    // The holder's kept-alive connection that has waited longest, one in use last.
    std::shared_ptr<Member> takeOwnIdle(Holder& holder);

    const Limits limits_;
    std::mutex mutex_;
    std::atomic<size_t> held_{0};
    uint64_t clock_ = 0;
    std::unordered_map<std::string, Holder> holders_; // addresses holding a place
    // Holders by the places they hold and the connection of each kind that has waited longest:
    // new or kept alive after one request, kept alive in use, and requests arriving.
    Rank holding_;
    Rank inUse_;
    Rank begun_;
};

} // namespace velmora::gateway
