// A guardian account's stored SMS agreement under a crowd of REST PATCHes against the local
// backend, as any caller with the administrator's token may send them: twenty at once, some
// moving an account's number alone, some with the agreement ticked, onto the same few numbers
// (one of them withdrawn). However they fall, an account that ends agreeing, as the
// administrator's dialogs open with it, has a permission for its number that counts for it, and
// one whose number only moved agrees to nothing. (An account may be reached without agreeing
// itself: another account's permission for its number, recorded after it moved there, counts for
// it too.)
#include "app/core/portal/portal_service.h"
#include "tests/server/gateway_client.h"
#include "tests/support/guardian_sms_school.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

using app::portal::SmsNumberDecision;

// How many database sessions wait behind the given session, directly or through another.
int sessionsBehind(int pid) {
    return TestBackend::get()
        .sql("WITH RECURSIVE behind(pid) AS (SELECT pid FROM pg_stat_activity WHERE "
             "$1::int = ANY (pg_blocking_pids(pid)) UNION SELECT a.pid FROM "
             "pg_stat_activity a JOIN behind b ON b.pid = ANY (pg_blocking_pids(a.pid))) "
             "SELECT count(*)::int AS n FROM behind",
             {QString::number(pid)})
        .first()
        .toObject()
        .value("n")
        .toInt();
}

QString accountId(const QString& email) {
    return TestBackend::get()
        .sql("SELECT id FROM public.portal_access WHERE email = $1", {email})
        .first()
        .toObject()
        .value("id")
        .toString();
}

TEST(SmsAgreementCrowdTest, PatchesSentAtOnceLeaveEveryAgreementAsRecorded) {
    constexpr int kAccounts = 5;
    constexpr int kPatches = 20;
    // The gateway's workers one address may hold at once (12 of 16, each on its own database
    // connection); its other requests wait in the gateway's queue until one is free.
    constexpr int kInTheDatabaseAtOnce = 12;
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Basic"), GuardianSmsSchool::siblingsOnOneNumber());
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));
    QStringList ids;
    for (int account = 0; account < kAccounts; ++account)
        ids.append(accountId(sms.addAccount(QStringLiteral("Esi Owusu"),
                                            QStringLiteral("024410000%1").arg(account), true)));
    const QStringList numbers{QStringLiteral("0244000001"), QStringLiteral("0244200001"),
                              QStringLiteral("0244200002"), QStringLiteral("0244200003")};

    // Account k gets every fifth PATCH, to a number of its own turn; the second and fourth tick the
    // agreement, except on the last account, whose number only moves.
    struct Patch {
        int account;
        QString phone;
        bool ticked;
    };
    std::vector<Patch> patches;
    for (int i = 0; i < kPatches; ++i) {
        const int account = i % kAccounts;
        const int turn = i / kAccounts;
        patches.push_back({account, numbers[(turn + account) % numbers.size()],
                           account != kAccounts - 1 && turn % 2 == 1});
    }

    OpenTransaction holder(TestBackend::get());
    holder.execute(QStringLiteral("SELECT id FROM public.portal_access WHERE school_id = '%1' "
                                  "FOR UPDATE")
                       .arg(sms.school.id));
    std::vector<Reply> replies(patches.size());
    std::vector<std::thread> senders;
    for (size_t i = 0; i < patches.size(); ++i)
        senders.emplace_back([&, i] {
            const Patch& patch = patches[i];
            nlohmann::json body{{"phone", patch.phone.toStdString()}};
            if (patch.ticked)
                body["sms_opt_in"] = true;
            GatewayClient own;
            own.bearer(sms.school.admin.token.toStdString());
            replies[i] = own.patch(
                "/rest/v1/portal_access?id=eq." + ids[patch.account].toStdString(), body.dump());
        });
    EXPECT_TRUE(waitUntil([&] { return sessionsBehind(holder.pid()) >= kInTheDatabaseAtOnce; }))
        << "the PATCHes did not all arrive together";
    holder.rollback();
    for (std::thread& sender : senders)
        sender.join();
    for (const Reply& reply : replies)
        ASSERT_EQ(reply.status, 204) << reply.body;

    app::portal::PortalService admin(*sms.school.admin.client);
    int checked = 0;
    for (const QJsonObject& account : runTask(admin.adminAccounts())) {
        const QString id = account.value(QStringLiteral("id")).toString();
        const int index = int(ids.indexOf(id));
        if (index < 0)
            continue;
        SCOPED_TRACE(index);
        const bool agreed = account.value(QStringLiteral("sms_opt_in")).toBool();
        const SmsNumberDecision decision =
            runTask(admin.smsNumberDecision(account.value(QStringLiteral("phone")).toString(), id));
        if (agreed)
            EXPECT_TRUE(decision.kind == SmsNumberDecision::Kind::Permitted)
                << "agreeing without a permission that counts for its number";
        if (index == kAccounts - 1)
            EXPECT_FALSE(agreed) << "its number only moved";
        ++checked;
    }
    EXPECT_EQ(checked, kAccounts);
}

} // namespace
} // namespace velmora::test
