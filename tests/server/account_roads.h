#pragma once

// The roads to an account as people take them from outside, through the auth, REST and functions
// of the test backend: a device of its own for each person, and schools made in the database with
// an administrator and a learner.
#include "tests/server/raw_http.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <string>

namespace velmora::test {

inline const std::string kDeepLink = "io.supabase.velmora://login-callback/";

struct Answer {
    int status = 0;
    nlohmann::json body;
    RawReply raw;

    // The body's text field, or an empty text when the body is not an object holding one.
    std::string text(const char* key) const;
    // An edge function's answer of success.
    bool succeeded() const { return body.is_object() && body.value("success", false); }
};

// One person at one device: every request from a loopback address of its own, so that the limits
// per caller address of other tests never meet it.
class Device {
public:
    Answer send(const std::string& method, const std::string& target,
                const nlohmann::json& body = nullptr, const std::string& token = "") const;

    Answer signUp(const std::string& email, const std::string& password) const;
    Answer signIn(const std::string& email, const std::string& password) const;
    Answer refresh(const std::string& refreshToken) const;
    Answer setPassword(const std::string& token, const std::string& password) const;
    Answer rpc(const std::string& token, const std::string& procedure,
               const nlohmann::json& parameters) const;
    // Opens an e-mailed link: the verify redirect's Location.
    std::string open(const std::string& link) const;
    // Asks for a recovery mail and opens its link, as the recovery page's owner does: the access
    // token of the recovery session the link gives.
    std::string recoverySession(const std::string& email, const std::string& redirect) const;

    static std::string fragmentValue(const std::string& location, const char* key);
    static std::string lastMailLink(const std::string& email, const std::string& kind);

private:
    std::string address_ = freshLoopbackAddress();
};

std::string sqlId(const QString& statement, const QStringList& params);

// A school made directly in the database: its administrator (with an access token) and one
// learner, whom the school's parents are given portal access to.
struct School {
    std::string id;
    std::string code;
    std::string adminToken;
    std::string learnerName;
    std::string learnerId;

    static School create();

    // Active portal access for the address, linked to the learner: its id.
    std::string parentAccess(const std::string& email) const;
    // The school's teacher invitation to the address: the identifier and token of the link that
    // reached the address's mailbox.
    nlohmann::json inviteTeacher(const Device& administrator, const std::string& email) const;
    // The school's teacher invitation to the address: the identifier and token of the link that
    // the administrator is answered with (and may copy).
    nlohmann::json copiedTeacherLink(const Device& administrator, const std::string& email) const;
};

// The body of an invitation's acceptance through its link.
nlohmann::json acceptance(const nlohmann::json& link, const std::string& password,
                          bool existingAccount);

std::string lower(const std::string& email);

} // namespace velmora::test
