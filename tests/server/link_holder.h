#pragma once

// The holder of a teacher invitation's copied link: an administrator who makes an account for
// another person's address through it, as the tests of an address's proof take that road.
#include "tests/server/account_roads.h"
#include "tests/support/test_backend.h"
#include "tests/support/test_paths.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace velmora::test {

// The administrator of a school of their own who makes an account for another person's address
// through the copied link of their own invitation, with a password of their own, and signs in.
struct LinkHolder {
    School school = School::create();
    Device administrator;
    Device device;
    std::string email;
    std::string password = "holder-secret";
    std::string userId;
    std::string token;
    std::string refreshToken;

    explicit LinkHolder(std::string address)
        : email(std::move(address)) {}

    // Accepts the copied link as a new account, or over a sign-up of the holder's own that was
    // never confirmed (with its password): answered as the invitee would be.
    void makeAccount(bool overOwnSignUp = false) {
        if (overOwnSignUp) {
            ASSERT_EQ(device.signUp(email, password).status, 200);
        }
        const Answer accepted = device.send(
            "POST", "/functions/v1/send-teacher-invitation",
            acceptance(school.copiedTeacherLink(administrator, email), password, overOwnSignUp));
        EXPECT_TRUE(accepted.succeeded()) << accepted.raw.body;
        signIn();
    }
    void signIn() {
        const Answer signedIn = device.signIn(email, password);
        ASSERT_EQ(signedIn.status, 200) << signedIn.raw.body;
        userId = signedIn.body.at("user").at("id").get<std::string>();
        token = signedIn.text("access_token");
        refreshToken = signedIn.text("refresh_token");
    }
    // The account's staff rows, as the account reads them.
    nlohmann::json staffRow() const {
        return device
            .send("GET", "/rest/v1/school_users?select=role,school_id&id=eq." + userId, nullptr,
                  token)
            .body;
    }
    // The holder's school lets the account go, as its administrator may.
    void removeStaffRow() const {
        const Answer removed = administrator.rpc(school.adminToken, "remove_school_teacher",
                                                 {{"p_teacher_id", userId}});
        EXPECT_LT(removed.status, 300) << removed.raw.body;
    }
    // After the owner's proof: the holder's password, sessions and tokens are all gone.
    void expectShutOut(const char* road) const {
        EXPECT_EQ(device.signIn(email, password).text("error_code"), "invalid_credentials") << road;
        EXPECT_EQ(device.refresh(refreshToken).status, 400) << road;
        EXPECT_EQ(device.send("GET", "/rest/v1/schools?select=id", nullptr, token).status, 401)
            << road;
    }
};

inline std::string freshAddress(const char* prefix) {
    return lower(TestBackend::uniqueEmail(prefix).toStdString());
}

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// tools/backend make-operator for the address: its exit code and what it said.
inline CommandResult makeOperator(const std::string& email) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(sourcePath(QStringLiteral("tools/backend")),
                  {QStringLiteral("make-operator"), QString::fromStdString(email),
                   QStringLiteral("Platform Support"), QStringLiteral("--data"),
                   TestBackend::get().dataDir});
    const bool finished = process.waitForFinished(120000);
    EXPECT_TRUE(finished) << "make-operator did not finish";
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().trimmed().toStdString()};
}

} // namespace velmora::test
