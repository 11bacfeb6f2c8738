/*
 * Checks how a second start passes its link to a first one that listens under the same name, and
 * what a start finds when nobody listens. A random UUID in the name keeps test runs apart from
 * each other and from a running Velmora.
 */
#include "runner/single_instance.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>
#include <thread>

using velmora::runner::SingleInstance;
using namespace velmora::test;

TEST(SingleInstance, SecondStartHandsItsLinkToTheFirst) {
    const QString name =
        QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    // The second start blocks while it hands over, so it runs on its own thread as in a process.
    bool handedOver = false;
    std::thread second([&] {
        SingleInstance other(name);
        handedOver = other.handOverToRunningInstance(
            QStringLiteral("io.supabase.velmora://login-callback/?invitation=a&token=b"));
    });
    // Waiting comes before the join: this thread has to receive the link, and joining first would
    // block it while the other thread waits for it.
    ASSERT_TRUE(waitUntil([&] { return activations.count() == 1; }));
    second.join();
    // Read after the join, so the other thread has finished writing it.
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(activations.first().first().toString(),
              QStringLiteral("io.supabase.velmora://login-callback/?invitation=a&token=b"));
}

TEST(SingleInstance, FirstStartFindsNobodyAndReclaimsAStaleSocket) {
    const QString name =
        QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SingleInstance crashed(name);
        ASSERT_TRUE(crashed.listen());
    }
    SingleInstance fresh(name);
    EXPECT_FALSE(fresh.handOverToRunningInstance(QString(), 300));
    EXPECT_TRUE(fresh.listen());
}
