#include "connection_table.h"

namespace velmora::gateway {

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
        taken = takeOldest(mine, true, &mine);
    } else if (held_ >= limits_.total) {
        const size_t share = limits_.total / holders_.size();
        if (mine.held < share)
            taken = takeFromHeaviest(mine.held, &mine);
        if (!taken)
            taken = takeOldest(mine, true, &mine);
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
        enter(place, mine.waiting);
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
        enter(place, holder.idle);
    });
}

bool ConnectionTable::waiting(Place& place) {
    std::lock_guard lock(mutex_);
    if (!place.holder)
        return false;
    Holder& holder = *place.holder;
    if (place.stage != &holder.waiting) {
        update(holder, [&] {
            leave(place);
            enter(place, holder.waiting);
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
    if (holder.ranked)
        ranked_.erase({holder.held, &holder});
    change();
    holder.ranked = !holder.waiting.empty() || !holder.idle.empty();
    if (holder.ranked)
        ranked_.insert({holder.held, &holder});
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

std::shared_ptr<ConnectionTable::Member> ConnectionTable::takeOldest(Holder& holder, bool idleOnly,
                                                                     const Holder* keep) {
    auto idle = holder.idle.begin();
    auto waiting = idleOnly ? holder.waiting.end() : holder.waiting.begin();
    while (idle != holder.idle.end() || waiting != holder.waiting.end()) {
        const bool idleFirst = waiting == holder.waiting.end() ||
                               (idle != holder.idle.end() && (*idle)->since < (*waiting)->since);
        Place& place = idleFirst ? **idle++ : **waiting++;
        // A connection that is ending (its last owner gone) gives its place back by itself.
        std::shared_ptr<Member> member = place.member.lock();
        if (!member)
            continue;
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
    return nullptr;
}

std::shared_ptr<ConnectionTable::Member> ConnectionTable::takeFromHeaviest(size_t held,
                                                                           const Holder* keep) {
    for (auto heaviest = ranked_.rbegin(); heaviest != ranked_.rend() && heaviest->first > held + 1;
         ++heaviest) {
        if (auto member = takeOldest(*heaviest->second, false, keep))
            return member;
    }
    return nullptr;
}

} // namespace velmora::gateway
