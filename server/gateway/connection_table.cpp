#include "connection_table.h"

#include <algorithm>
#include <limits>

namespace velmora::gateway {

namespace {

using Place = ConnectionTable::Place;
using Holder = ConnectionTable::Holder;

// Of a holder's connections that only hold their place, the list whose first has waited longest.
std::list<Place*>* longestHolding(Holder& holder) {
    if (holder.fresh.empty())
        return holder.idleOnce.empty() ? nullptr : &holder.idleOnce;
    if (holder.idleOnce.empty())
        return &holder.fresh;
    return holder.fresh.front()->since < holder.idleOnce.front()->since ? &holder.fresh
                                                                        : &holder.idleOnce;
}

std::list<Place*>* longestInUse(Holder& holder) {
    return holder.inUse.empty() ? nullptr : &holder.inUse;
}

} // namespace

ConnectionTable::ConnectionTable(Limits limits)
    : limits_(limits) {}

bool ConnectionTable::admit(const std::string& address, const std::shared_ptr<Member>& member,
                            Place& place, std::shared_ptr<Member>& evicted) {
    std::lock_guard lock(mutex_);
    const auto [found, added] = holders_.try_emplace(address);
    Holder& mine = found->second;
    if (added)
        mine.address = address;
    std::shared_ptr<Member> taken;
    if (mine.held >= limits_.perAddress) {
        taken = takeOwnIdle(mine);
    } else if (held_ >= limits_.total) {
        const size_t share = limits_.total / holders_.size();
        if (mine.held == 0 || mine.held < share) {
            // Of an address holding more than the newcomer: a place only held first, then a
            // request still arriving of the heaviest. One that holds nothing takes a place
            // wherever it is, but of an address holding one (a caller like itself, whose request
            // may be on its way) only when no heavier one gives way, and a connection in use last.
            taken = takeLongestWaiting(holding_, std::max<size_t>(mine.held, 1), &mine);
            if (!taken)
                taken = takeOldestBegun(mine.held + 1, &mine);
            if (!taken && mine.held == 0)
                taken = takeLongestWaiting(holding_, 0, &mine);
            if (!taken && mine.held == 0)
                taken = takeLongestWaiting(inUse_, 0, &mine);
        }
        if (!taken)
            taken = takeOwnIdle(mine);
    }
    if (mine.held >= limits_.perAddress || held_ >= limits_.total) {
        if (mine.held == 0)
            holders_.erase(found);
        return false;
    }
    ++held_;
    place.holder = &mine;
    place.member = member;
    update(mine, [&] {
        ++mine.held;
        enter(place, mine.fresh);
    });
    evicted = std::move(taken);
    return true;
}

void ConnectionTable::idle(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return;
    Holder& holder = *place.holder;
    update(holder, [&] {
        leave(place);
        ++place.served;
        enter(place, place.served > 1 ? holder.inUse : holder.idleOnce);
    });
}

bool ConnectionTable::begun(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return false;
    Holder& holder = *place.holder;
    if (place.stage != &holder.begun) {
        update(holder, [&] {
            leave(place);
            enter(place, holder.begun);
        });
    }
    return true;
}

bool ConnectionTable::busy(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return false;
    Holder& holder = *place.holder;
    update(holder, [&] { leave(place); });
    return true;
}

void ConnectionTable::release(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return;
    Holder& holder = *place.holder;
    update(holder, [&] {
        leave(place);
        --holder.held;
    });
    --held_;
    place.holder = nullptr;
    if (holder.held == 0)
        forget(holder);
}

bool ConnectionTable::pressed() const {
    return held_.load(std::memory_order_relaxed) * 4 >= limits_.total * 3;
}

template <typename Change> void ConnectionTable::update(Holder& holder, Change change) {
    const auto out = [&](Rank& rank, std::optional<std::pair<size_t, uint64_t>>& key) {
        if (key)
            rank.erase(*key);
        key.reset();
    };
    const auto in = [&](Rank& rank, std::optional<std::pair<size_t, uint64_t>>& key,
                        const std::list<Place*>* longest) {
        if (longest) {
            key.emplace(holder.held, longest->front()->since);
            rank.emplace(*key, &holder);
        }
    };
    out(holding_, holder.holdingKey);
    out(inUse_, holder.inUseKey);
    out(begun_, holder.begunKey);
    change();
    in(holding_, holder.holdingKey, longestHolding(holder));
    in(inUse_, holder.inUseKey, longestInUse(holder));
    in(begun_, holder.begunKey, holder.begun.empty() ? nullptr : &holder.begun);
}

void ConnectionTable::forget(const Holder& holder) {
    const std::string address = holder.address; // the key outlives the entry it names
    holders_.erase(address);
}

void ConnectionTable::enter(Place& place, std::list<Place*>& stage) {
    stage.push_back(&place);
    place.stage = &stage;
    place.inStage = std::prev(stage.end());
    place.since = ++clock_;
}

void ConnectionTable::leave(Place& place) {
    if (!place.stage)
        return;
    place.stage->erase(place.inStage);
    place.stage = nullptr;
}

std::shared_ptr<ConnectionTable::Member>
ConnectionTable::take(Place& place, const std::shared_ptr<Member>& member, const Holder* keep) {
    Holder& holder = *place.holder;
    update(holder, [&] {
        leave(place);
        --holder.held;
    });
    --held_;
    place.holder = nullptr;
    if (holder.held == 0 && &holder != keep)
        forget(holder);
    return member;
}

ConnectionTable::Ready ConnectionTable::firstReady(Holder& holder, std::list<Place*>& list) {
    while (!list.empty()) {
        Place& place = *list.front();
        // A connection that is ending (its last owner gone) gives its place back by itself.
        std::shared_ptr<Member> member = place.member.lock();
        if (!member) {
            update(holder, [&] { leave(place); });
        } else if (&list != &holder.begun && member->asking()) {
            update(holder, [&] {
                leave(place);
                enter(place, holder.begun);
            });
        } else {
            return {&place, std::move(member)};
        }
    }
    return {};
}

std::shared_ptr<ConnectionTable::Member>
ConnectionTable::takeLongestWaiting(Rank& rank, size_t held, const Holder* keep) {
    while (true) {
        // The longest waiting of each number of places held above `held`: there are few such
        // numbers, since the places they stand for add up to the table at most.
        Holder* longest = nullptr;
        uint64_t since = std::numeric_limits<uint64_t>::max();
        for (auto heavier = rank.lower_bound({held + 1, 0}); heavier != rank.end();
             heavier = rank.lower_bound({heavier->first.first + 1, 0})) {
            if (heavier->first.second < since) {
                since = heavier->first.second;
                longest = heavier->second;
            }
        }
        if (!longest)
            return nullptr;
        std::list<Place*>& list = *(&rank == &holding_ ? longestHolding : longestInUse)(*longest);
        Place* candidate = list.front();
        // Otherwise the candidate left the rank (ending, or its request came): look again.
        if (Ready ready = firstReady(*longest, list); ready.place == candidate)
            return take(*ready.place, ready.member, keep);
    }
}

std::shared_ptr<ConnectionTable::Member> ConnectionTable::takeOldestBegun(size_t held,
                                                                          const Holder* keep) {
    while (!begun_.empty() && begun_.rbegin()->first.first > held) {
        Holder& heaviest = *begun_.rbegin()->second;
        if (Ready ready = firstReady(heaviest, heaviest.begun); ready.place)
            return take(*ready.place, ready.member, keep);
    }
    return nullptr;
}

std::shared_ptr<ConnectionTable::Member> ConnectionTable::takeOwnIdle(Holder& holder) {
    for (std::list<Place*>* list : {&holder.idleOnce, &holder.inUse}) {
        if (Ready ready = firstReady(holder, *list); ready.place)
            return take(*ready.place, ready.member, &holder);
    }
    return nullptr;
}

} // namespace velmora::gateway
