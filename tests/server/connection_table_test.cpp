// Who gives way when the gateway's connections are all taken: the address holding the most gives
// its oldest connection that waits (for its next request, or for the rest of its request) to a
// newcomer holding less than its share; a full address gives only its own kept-alive connections
// to its own newcomers; everyone else is refused.
#include "connection_table.h"

#include <gmock/gmock.h>
#include <map>
#include <memory>

namespace velmora::gateway {
namespace {

struct Connection : ConnectionTable::Member {
    void giveWay() override { ++toldToGiveWay; }
    int toldToGiveWay = 0;
};

// A connection and its place, which outlives it as a session's place does while the session ends.
struct Entry {
    std::shared_ptr<Connection> connection = std::make_shared<Connection>();
    std::unique_ptr<ConnectionTable::Place> place = std::make_unique<ConnectionTable::Place>();
};

class Table {
public:
    explicit Table(ConnectionTable::Limits limits)
        : table(limits) {}

    // The new connection's name, or "refused"; and who gave way for it ("" for nobody).
    std::pair<std::string, std::string> admit(const std::string& address) {
        const std::string name = address + std::to_string(++counts_[address]);
        Entry entry;
        std::shared_ptr<ConnectionTable::Member> evicted;
        if (!table.admit(address, entry.connection, *entry.place, evicted))
            return {"refused", ""};
        connections[name] = std::move(entry);
        std::string gaveWay;
        for (const auto& [other, held] : connections) {
            if (evicted && held.connection.get() == evicted.get())
                gaveWay = other;
        }
        return {name, gaveWay};
    }

    ConnectionTable::Place& operator[](const std::string& name) {
        return *connections.at(name).place;
    }

    ConnectionTable table;
    std::map<std::string, Entry> connections;

private:
    std::map<std::string, int> counts_;
};

using Admitted = std::pair<std::string, std::string>;

TEST(ConnectionTableTest, AFullTableGivesANewcomerThePlaceOfTheOldestWaitingOfTheHeaviestAddress) {
    Table t({6, 6});
    for (const char* address : {"a", "a", "a", "a", "b", "b"})
        t.admit(address);
    // a1 is in the middle of its request, a2 served and kept alive; a3, a4, b1, b2 wait for the
    // rest of their first request.
    t.table.busy(t["a1"]);
    t.table.busy(t["a2"]);
    t.table.idle(t["a2"]);

    EXPECT_EQ(t.admit("c"), Admitted("c1", "a3")) << "a holds 4 of 6";
    EXPECT_EQ(t.connections["a3"].connection->toldToGiveWay, 0)
        << "told by the caller, outside the table's lock";
    EXPECT_FALSE(t.table.busy(t["a3"])) << "its head came too late";
    EXPECT_EQ(t.admit("d"), Admitted("d1", "a4"));
    // a holds 2 (one kept alive), b 2, c 1, d 1: a share is 6 / 4 addresses = 1.
    EXPECT_EQ(t.admit("b").first, "refused") << "b holds its share and keeps nothing alive";
    EXPECT_EQ(t.admit("a"), Admitted("a5", "a2")) << "a holds its share: only its own kept-alive";
    EXPECT_EQ(t.admit("a").first, "refused") << "a's last is in the middle of a request";
    EXPECT_EQ(t.table.held(), 6u);
}

TEST(ConnectionTableTest, TheOldestWaitingComesFirstWhetherKeptAliveOrInItsRequest) {
    Table t({4, 4});
    for (const char* address : {"a", "a", "a", "b"})
        t.admit(address);
    t.table.busy(t["a1"]);
    t.table.idle(t["a1"]); // kept alive after a2 and a3 began
    EXPECT_EQ(t.admit("c"), Admitted("c1", "a2"));
    t.table.busy(t["a3"]); // its head is in: it keeps its place
    EXPECT_EQ(t.admit("d"), Admitted("d1", "a1"));
}

TEST(ConnectionTableTest, AFullAddressGivesOnlyItsOwnKeptAliveConnectionsToItsOwnNewcomers) {
    Table t({100, 2});
    t.admit("a");
    t.admit("a");
    EXPECT_EQ(t.admit("a").first, "refused") << "both wait for their first request";
    t.table.busy(t["a1"]);
    t.table.idle(t["a1"]);
    EXPECT_EQ(t.admit("a"), Admitted("a4", "a1"));
    EXPECT_EQ(t.admit("b"), Admitted("b1", "")) << "other addresses have room";
}

TEST(ConnectionTableTest, PlacesAreCountedOnceWhateverEndsThem) {
    Table t({4, 4});
    for (const char* address : {"a", "a", "a", "b"})
        t.admit(address);
    EXPECT_TRUE(t.table.pressed());
    EXPECT_EQ(t.admit("c"), Admitted("c1", "a1"));
    t.table.release(t["a1"]); // the connection that gave way ends
    EXPECT_EQ(t.table.held(), 4u);
    // A connection whose last owner is gone is ending: it gives its place back by itself.
    t.connections["a2"].connection.reset();
    EXPECT_EQ(t.admit("d"), Admitted("d1", "a3"));
    for (const char* name : {"a3", "b1", "c1", "d1"})
        t.table.release(t[name]);
    EXPECT_EQ(t.table.held(), 1u) << "a2's place, until it ends";
    EXPECT_FALSE(t.table.pressed());
    EXPECT_EQ(t.admit("e"), Admitted("e1", ""));
    t.table.release(t["a2"]);
    t.table.release(t["e1"]);
    EXPECT_EQ(t.table.held(), 0u);
}

} // namespace
} // namespace velmora::gateway
