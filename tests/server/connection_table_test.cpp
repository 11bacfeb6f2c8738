// Who gives way when the gateway's connections are all taken: a newcomer holding nothing, or less
// than its share, takes a place of an address holding more: the connection that has waited
// longest without a request and only holds its place (new and silent, or kept alive after one
// request), then the oldest request still arriving of the address holding the most; one holding
// nothing spares an address of a single place while a heavier one gives way, and a connection in
// use while anything else does. A full address gives only its own kept-alive connections to its
// own newcomers; everyone else is refused. A connection whose request has come is never taken as
// one without a request.
#include "connection_table.h"

#include <gmock/gmock.h>
#include <map>
#include <memory>

namespace velmora::gateway {
namespace {

struct Connection : ConnectionTable::Member {
    void giveWay() override { ++toldToGiveWay; }
    bool asking() const override { return requestArrived; }
    int toldToGiveWay = 0;
    bool requestArrived = false; // bytes of its next request wait unread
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

TEST(ConnectionTableTest, AFullTableGivesANewcomerThePlaceOfTheLongestWaitingOfAHeavierAddress) {
    Table t({6, 6});
    for (const char* address : {"a", "a", "a", "a", "b", "b"})
        t.admit(address);
    // a1 is in the middle of its request, a2 served and kept alive; a3, a4, b1, b2 have sent
    // nothing yet.
    t.table.busy(t["a1"]);
    t.table.busy(t["a2"]);
    t.table.idle(t["a2"]);

    EXPECT_EQ(t.admit("c"), Admitted("c1", "a3")) << "a holds 4 of 6";
    EXPECT_EQ(t.connections["a3"].connection->toldToGiveWay, 0)
        << "told by the caller, outside the table's lock";
    EXPECT_FALSE(t.table.begun(t["a3"])) << "its request came too late";
    EXPECT_EQ(t.admit("d"), Admitted("d1", "a4"));
    // a holds 2 (one kept alive), b 2, c 1, d 1: a share is 6 / 4 addresses = 1.
    EXPECT_EQ(t.admit("b").first, "refused") << "b holds its share and keeps nothing alive";
    EXPECT_EQ(t.admit("a"), Admitted("a5", "a2")) << "a holds its share: only its own kept-alive";
    EXPECT_EQ(t.admit("a").first, "refused") << "a's last is in the middle of a request";
    EXPECT_EQ(t.table.held(), 6u);
}

TEST(ConnectionTableTest, TheLongestWaitingComesFirstWhetherKeptAliveOrNew) {
    Table t({4, 4});
    for (const char* address : {"a", "a", "a", "b"})
        t.admit(address);
    t.table.busy(t["b1"]);
    t.table.busy(t["a1"]);
    t.table.idle(t["a1"]); // kept alive after a2 and a3 came
    EXPECT_EQ(t.admit("c"), Admitted("c1", "a2"));
    t.table.busy(t["a3"]); // its request is in: it keeps its place
    EXPECT_EQ(t.admit("d"), Admitted("d1", "a1"));

    // The other way round: kept alive before a new one of its address came.
    Table u({3, 3});
    u.admit("a");
    u.table.busy(u["a1"]);
    u.table.idle(u["a1"]);
    u.admit("a");
    u.admit("b");
    EXPECT_EQ(u.admit("c"), Admitted("c1", "a1"));
}

// More addresses than places, each holding one: nobody holds more than a share, and still a
// newcomer holding nothing gets the place of the connection that has waited longest, wherever.
TEST(ConnectionTableTest, ANewcomerHoldingNothingTakesThePlaceThatHasWaitedLongestWherever) {
    Table t({4, 4});
    for (const char* address : {"a", "b", "c", "d"})
        t.admit(address);
    t.table.busy(t["a1"]); // in its request
    t.table.busy(t["b1"]);
    t.table.idle(t["b1"]); // kept alive since after c1 and d1 came
    EXPECT_EQ(t.admit("e"), Admitted("e1", "c1"));
    EXPECT_EQ(t.admit("f"), Admitted("f1", "d1"));
    EXPECT_EQ(t.admit("g"), Admitted("g1", "b1"));
    EXPECT_EQ(t.admit("h"), Admitted("h1", "e1"));
    t.table.busy(t["f1"]);
    t.table.busy(t["g1"]);
    t.table.busy(t["h1"]);
    EXPECT_EQ(t.admit("i").first, "refused") << "every place is in a request";
    EXPECT_EQ(t.table.held(), 4u);
}

// A bystander has just connected and its request is on its way (its client has not got to send
// it yet); an address holding nothing comes while another address holds two heads that come a
// byte at a time. The bystander keeps its place: a heavier address gives way first.
TEST(ConnectionTableTest, ANewcomerHoldingNothingSparesACallerOfASinglePlaceWhileAHeavierGivesWay) {
    Table t({3, 3});
    t.admit("f");
    t.admit("f");
    t.table.begun(t["f1"]);
    t.table.begun(t["f2"]);
    t.admit("b");
    EXPECT_EQ(t.admit("g"), Admitted("g1", "f1"));
    t.table.busy(t["g1"]);
    EXPECT_EQ(t.admit("h"), Admitted("h1", "b1")) << "now nobody holds more than one";
}

// A school's phones behind one address keep their kept-alive connections and use them every few
// seconds. Addresses that each open two kept-alive connections and never use them again come
// after: though the phones last asked before them, the phones keep their places, and the newcomers
// take the places of those that only hold theirs, longest waiting first.
TEST(ConnectionTableTest, AConnectionInUseKeepsItsPlaceBeforeOnesThatOnlyHoldTheirs) {
    Table t({9, 9});
    const auto serve = [&](const std::string& name) {
        ASSERT_TRUE(t.table.begun(t[name]));
        ASSERT_TRUE(t.table.busy(t[name]));
        t.table.idle(t[name]);
    };
    for (int i = 0; i < 3; ++i)
        serve(t.admit("s").first);
    for (const char* phone : {"s1", "s2", "s3"})
        serve(phone);
    for (const char* address : {"f", "f", "g", "g", "h", "h"})
        serve(t.admit(address).first);
    EXPECT_EQ(t.admit("x"), Admitted("x1", "f1"));
    EXPECT_EQ(t.admit("y"), Admitted("y1", "g1")) << "f holds a single place now";
    EXPECT_EQ(t.admit("w"), Admitted("w1", "h1"));
    // Every address but the school's holds a single place: the longest waiting of those goes.
    EXPECT_EQ(t.admit("v"), Admitted("v1", "f2"));
    EXPECT_EQ(t.admit("f"), Admitted("f3", "g2")) << "f holds nothing now";
    for (const char* phone : {"s1", "s2", "s3"})
        EXPECT_EQ(t.connections[phone].connection->toldToGiveWay, 0) << phone;
    // When only connections in use are left, the one that has waited longest goes first.
    for (const char* name : {"x1", "y1", "w1", "v1", "f3", "h2"})
        t.table.busy(t[name]);
    EXPECT_EQ(t.admit("z"), Admitted("z1", "s1"));
}

// A school's phones in use, and an address whose two bodies come a byte at a time: a newcomer
// takes the place of a slow body before that of a phone.
TEST(ConnectionTableTest, ARequestStillArrivingOfTheHeaviestGoesBeforeAConnectionInUse) {
    Table t({5, 5});
    for (int i = 0; i < 3; ++i) {
        const std::string phone = t.admit("s").first;
        for (int request = 0; request < 2; ++request) {
            ASSERT_TRUE(t.table.begun(t[phone]));
            ASSERT_TRUE(t.table.busy(t[phone]));
            t.table.idle(t[phone]);
        }
    }
    for (const char* body : {"a1", "a2"}) {
        ASSERT_EQ(t.admit("a").first, body);
        t.table.busy(t[body]); // its head is in
        t.table.begun(t[body]);
    }
    EXPECT_EQ(t.admit("x"), Admitted("x1", "a1"));
    t.table.busy(t["x1"]);
    EXPECT_EQ(t.admit("y"), Admitted("y1", "s1")) << "a holds a single place now";
}

// Phones in use give way to nobody who holds a place already, even under its share: only one
// that holds nothing, when nothing else gives way, takes the one that has waited longest.
TEST(ConnectionTableTest, OnlyANewcomerHoldingNothingTakesAConnectionInUse) {
    Table t({6, 6});
    for (int i = 0; i < 4; ++i) {
        const std::string phone = t.admit("s").first;
        for (int request = 0; request < 2; ++request) {
            ASSERT_TRUE(t.table.begun(t[phone]));
            ASSERT_TRUE(t.table.busy(t[phone]));
            t.table.idle(t[phone]);
        }
    }
    for (const char* name : {"c1", "c2"}) {
        ASSERT_EQ(t.admit("c").first, name);
        t.table.busy(t[name]);
    }
    EXPECT_EQ(t.admit("c").first, "refused") << "c holds two of its share of three";
    EXPECT_EQ(t.admit("d"), Admitted("d1", "s1"));
}

// A kept-alive connection whose next request has come, though it has not been read yet, is not
// one that waits: closing it would lose the request. It counts as a request arriving, which is
// answered when it gives way.
TEST(ConnectionTableTest, AConnectionWhoseRequestHasComeIsNeverTakenAsOneThatWaits) {
    Table t({3, 3});
    for (const char* address : {"a", "a", "b"}) {
        const std::string name = t.admit(address).first;
        t.table.busy(t[name]);
        t.table.idle(t[name]);
    }
    t.connections["a1"].connection->requestArrived = true;
    EXPECT_EQ(t.admit("c"), Admitted("c1", "a2"));
    EXPECT_EQ(t.admit("d"), Admitted("d1", "b1"));
    t.table.busy(t["c1"]);
    t.table.busy(t["d1"]);
    EXPECT_EQ(t.admit("e").first, "refused") << "a1's request is arriving";
    EXPECT_EQ(t.connections["a1"].connection->toldToGiveWay, 0);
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
