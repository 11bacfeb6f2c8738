/*
 * Decides which connection loses its place when a new one meets a full table or a full address. A
 * place that may give way sits in one waiting list of its address, and addresses are indexed by
 * places held and longest wait, so a candidate is found without scanning every connection. Once
 * admitted, a place moves between arriving, busy and idle until it is released or taken. One mutex
 * guards the lists and the index; the member chosen is handed back to the caller instead of being
 * notified under the lock.
 */
#include "connection_table.h"

#include <algorithm>
#include <limits>

namespace velmora::gateway {

namespace {

using Place = ConnectionTable::Place;
using Holder = ConnectionTable::Holder;

ConnectionTable::Rank rankOf(ConnectionTable::Kind kind) {
    switch (kind) {
    case ConnectionTable::InUse:
        return ConnectionTable::InUseRank;
    case ConnectionTable::Arriving:
        return ConnectionTable::ArrivingRank;
    default:
        return ConnectionTable::OnlyHolding;
    }
}

// Of the holder's lists of that rank, the one whose first has waited longest.
std::optional<ConnectionTable::Kind> longestOf(const Holder& holder, ConnectionTable::Rank rank) {
    std::optional<ConnectionTable::Kind> longest;
    for (size_t kind = 0; kind < ConnectionTable::kKinds; ++kind) {
        const auto& list = holder.waiting[kind];
        if (rankOf(ConnectionTable::Kind(kind)) == rank && !list.empty() &&
            (!longest || list.front()->since < holder.waiting[*longest].front()->since))
            longest = ConnectionTable::Kind(kind);
    }
    return longest;
}

} // namespace

ConnectionTable::ConnectionTable(Limits limits)
    : limits_(limits) {}

bool ConnectionTable::admit(const std::string& address, const std::shared_ptr<Member>& member,
                            Place& place, std::shared_ptr<Member>& evicted) {
    std::lock_guard lock(mutex_);
    // The entry is made before the limits are checked, so the share worked out in giver already
    // counts the newcomer's address.
    const auto [found, added] = holders_.try_emplace(address);
    Holder& mine = found->second;
    if (added)
        mine.address = address;
    if (mine.held >= limits_.perAddress || held_ >= limits_.total) {
        Ready ready = giver(mine);
        if (!ready) {
            if (mine.held == 0)
                holders_.erase(found);
            return false;
        }
        // The place taken may be the last one of this same address; keeping its entry leaves the
        // reference to it valid.
        take(*ready.place, &mine);
        evicted = std::move(ready.member);
    }
    ++held_;
    place.holder = &mine;
    place.member = member;
    update(mine, [&] {
        ++mine.held;
        enter(place, Fresh);
    });
    return true;
}

ConnectionTable::Ready ConnectionTable::giver(Holder& mine) {
    const size_t held = mine.held;
    // With 4096 places and 5 addresses the share is 819: an address holding 818 may take from
    // others, one holding 819 only from itself.
    if (held < limits_.perAddress && (held == 0 || held < limits_.total / holders_.size())) {
        if (Ready ready = longestWaiting(OnlyHolding, std::max<size_t>(held, 1)))
            return ready;
        // For a newcomer's address holding 3, the giver must hold at least 5, so both end with 4
        // or the giver with more.
        if (Ready ready = oldestArriving(held + 1))
            return ready;
        if (held == 0) {
            if (Ready ready = longestWaiting(OnlyHolding, 0))
                return ready;
            if (Ready ready = longestWaiting(InUseRank, 0))
                return ready;
        }
    }
    for (Kind kind : {KeptOnce, InUse}) {
        if (Ready ready = firstReady(mine, kind))
            return ready;
    }
    return {};
}

void ConnectionTable::idle(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return;
    update(*place.holder, [&] {
        leave(place);
        ++place.served;
        // The first finished request makes served 1 and the place KeptOnce; from the second on it
        // is InUse.
        enter(place, place.served > 1 ? InUse : KeptOnce);
    });
}

bool ConnectionTable::begun(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return false;
    Holder& holder = *place.holder;
    // A place already arriving keeps its position, so repeated calls do not make its request look
    // younger.
    if (place.stage != &holder.waiting[Arriving]) {
        update(holder, [&] {
            leave(place);
            enter(place, Arriving);
        });
    }
    return true;
}

bool ConnectionTable::busy(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return false;
    update(*place.holder, [&] { leave(place); });
    return true;
}

void ConnectionTable::release(Place& place) {
    std::lock_guard lock(mutex_);
    // A place already taken has no holder, so a later release does not count it twice.
    if (place.holder)
        take(place, nullptr);
}

bool ConnectionTable::pressed() const {
    // Multiplied out to avoid rounding: of 4096 places, 3072 are enough. It is read without the
    // lock, so the answer may be slightly out of date.
    return held_.load(std::memory_order_relaxed) * 4 >= limits_.total * 3;
}

// The index is keyed by places held and waiting time, so old keys must go before the change and
// new ones be built after it. Whatever alters held or a list has to run through here, and the
// change must not call update on the same holder.
template <typename Change> void ConnectionTable::update(Holder& holder, Change change) {
    for (size_t rank = 0; rank < kRanks; ++rank) {
        if (auto& key = holder.keys[rank]) {
            ranks_[rank].erase(*key);
            key.reset();
        }
    }
    change();
    for (size_t rank = 0; rank < kRanks; ++rank) {
        if (const auto kind = longestOf(holder, Rank(rank))) {
            holder.keys[rank].emplace(holder.held, holder.waiting[*kind].front()->since);
            ranks_[rank].emplace(*holder.keys[rank], &holder);
        }
    }
}

void ConnectionTable::enter(Place& place, Kind kind) {
    auto& list = place.holder->waiting[kind];
    list.push_back(&place);
    place.stage = &list;
    place.inStage = std::prev(list.end());
    // The clock rises with each entry, so the front of a list is its oldest and no two keys are
    // equal.
    place.since = ++clock_;
}

void ConnectionTable::leave(Place& place) {
    if (!place.stage)
        return;
    place.stage->erase(place.inStage);
    place.stage = nullptr;
}

void ConnectionTable::take(Place& place, const Holder* keep) {
    Holder& holder = *place.holder;
    update(holder, [&] {
        leave(place);
        --holder.held;
    });
    --held_;
    place.holder = nullptr;
    if (holder.held == 0 && &holder != keep) {
        const std::string address = holder.address; // the key outlives the entry it names
        holders_.erase(address);
    }
}

ConnectionTable::Ready ConnectionTable::firstReady(Holder& holder, Kind kind) {
    auto& list = holder.waiting[kind];
    // Each turn returns or takes the front off the list, so the loop ends. Arriving skips the
    // asking check because re-entering its own list would never shorten it.
    while (!list.empty()) {
        Place& place = *list.front();
        // A connection that is ending (its last owner gone) gives its place back by itself.
        std::shared_ptr<Member> member = place.member.lock();
        if (!member) {
            update(holder, [&] { leave(place); });
        } else if (kind != Arriving && member->asking()) {
            update(holder, [&] {
                leave(place);
                enter(place, Arriving);
            });
        } else {
            return {&place, std::move(member)};
        }
    }
    return {};
}

ConnectionTable::Ready ConnectionTable::longestWaiting(Rank rank, size_t held) {
    auto& ranked = ranks_[rank];
    while (true) {
        // The longest waiting of each number of places held above `held`: there are few such
        // numbers, since the places they stand for add up to the table at most.
        Holder* longest = nullptr;
        uint64_t since = std::numeric_limits<uint64_t>::max();
        // Jumps to the first key of each count, which is its longest wait: with keys (2,9),
        // (2,12), (5,4) and held 1 it reads (2,9) and (5,4) and picks the latter.
        for (auto heavier = ranked.lower_bound({held + 1, 0}); heavier != ranked.end();
             heavier = ranked.lower_bound({heavier->first.first + 1, 0})) {
            if (heavier->first.second < since) {
                since = heavier->first.second;
                longest = heavier->second;
            }
        }
        if (!longest)
            return {};
        const Kind kind = *longestOf(*longest, rank);
        const Place* candidate = longest->waiting[kind].front();
        // Otherwise the candidate left the rank (ending, or its request came): look again.
        if (Ready ready = firstReady(*longest, kind); ready.place == candidate)
            return ready;
    }
}

ConnectionTable::Ready ConnectionTable::oldestArriving(size_t held) {
    auto& ranked = ranks_[ArrivingRank];
    // An empty answer means firstReady has emptied that address's Arriving list, which drops it
    // from this rank, so the loop moves on.
    while (!ranked.empty() && ranked.rbegin()->first.first > held) {
        if (Ready ready = firstReady(*ranked.rbegin()->second, Arriving))
            return ready;
    }
    return {};
}

} // namespace velmora::gateway
