/*
 * Sends each election operation to its remote procedure and checks the shape of what comes back.
 * Most answers pass through one helper that insists on an object; operations without a result use
 * another that drops the reply, and lists go through the row reader. Station calls also look for a
 * refusal inside the answer, and both ways of voting demand an explicit acceptance before they
 * return. A vote that finishes without throwing has therefore been confirmed.
 */
#include "app/core/elections/election_service.h"

#include "app/core/elections/election_records.h"
#include "app/core/elections/voting_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::elections {

namespace {

// A missing value is sent as an explicit null, so the procedure still receives the parameter by
// name.
QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Anything but the boolean true, a missing field included, counts as not confirmed, so the voter
// is not told that a vote was taken when the answer does not say so.
void requireAccepted(const QJsonObject& answer) {
    if (!isExactlyTrue(answer.value(QStringLiteral("accepted"))))
        throw FormatError(
            QStringLiteral("Vote acceptance could not be confirmed. Ask the election officer."));
}

} // namespace

// Only a reference is kept, so the client must outlive the service.
ElectionService::ElectionService(backend::BackendClient& client)
    : m_client(client) {}

// The arguments are taken by value because the coroutine may be suspended after the caller's own
// strings are gone; the copies live in its frame. The other operations here do the same.
QCoro::Task<QJsonObject> ElectionService::object(QString procedure, QJsonObject parameters) {
    const QJsonValue reply = co_await m_client.rpc(procedure, parameters);
    if (!reply.isObject())
        throw PlainError(QStringLiteral("The answer of ") + procedure +
                         QStringLiteral(" has the wrong shape."));
    co_return reply.toObject();
}

// The reply is dropped unread. Success here means only that the remote call itself did not throw.
QCoro::Task<void> ElectionService::call(QString procedure, QJsonObject parameters) {
    co_await m_client.rpc(procedure, parameters);
}

QCoro::Task<QJsonObject> ElectionService::catalogue() {
    co_return co_await object(QStringLiteral("velmora_election_catalogue"));
}

QCoro::Task<QJsonObject> ElectionService::detail(QString electionId) {
    co_return co_await object(QStringLiteral("velmora_election_detail"),
                              {{QStringLiteral("p_election_id"), electionId}});
}

QCoro::Task<QString> ElectionService::create(QString yearId, QString title) {
    const QJsonValue id = co_await m_client.rpc(
        QStringLiteral("velmora_election_create"),
        {{QStringLiteral("p_year_id"), yearId}, {QStringLiteral("p_title"), title}});
    // An id that arrives as a number is turned into text, so 42 becomes "42".
    co_return id.isString() ? id.toString() : id.toVariant().toString();
}

QCoro::Task<QList<QJsonObject>> ElectionService::candidateLearners(QString electionId) {
    const QJsonValue rows =
        co_await m_client.rpc(QStringLiteral("velmora_election_candidate_learners"),
                              {{QStringLiteral("p_election_id"), electionId}});
    // A null reply means no learners and gives an empty list; any other reply that is not a list
    // of objects throws.
    co_return electionRows(rows);
}

// The argument order differs from the other operations, and a plain string also converts to the
// optional ones. Swapped ids would compile without complaint, so check the order at each call.
QCoro::Task<void> ElectionService::saveLinkedCandidate(std::optional<QString> candidateId,
                                                       QString electionId,
                                                       std::optional<QString> photo,
                                                       QString positionId, QString studentId) {
    co_await call(QStringLiteral("velmora_election_save_linked_candidate"),
                  {{QStringLiteral("p_election_id"), electionId},
                   {QStringLiteral("p_position_id"), positionId},
                   {QStringLiteral("p_candidate_id"), orNull(candidateId)},
                   {QStringLiteral("p_student_id"), studentId},
                   {QStringLiteral("p_photo_base64"), orNull(photo)}});
}

// The delete flag is fixed to true, so this call can only ask for a removal. The name and photo
// carry no data and merely fill their parameters.
QCoro::Task<void> ElectionService::candidate(QString electionId, QString positionId,
                                             QString candidateId) {
    co_await call(QStringLiteral("velmora_election_candidate"),
                  {{QStringLiteral("p_election_id"), electionId},
                   {QStringLiteral("p_position_id"), positionId},
                   {QStringLiteral("p_candidate_id"), candidateId},
                   {QStringLiteral("p_name"), QString()},
                   {QStringLiteral("p_photo_base64"), QJsonValue(QJsonValue::Null)},
                   {QStringLiteral("p_delete"), true}});
}

QCoro::Task<void> ElectionService::refreshRegister(QString electionId) {
    co_await call(QStringLiteral("velmora_election_refresh_register"),
                  {{QStringLiteral("p_election_id"), electionId}});
}

// Without a student id the parameter goes out as null, which asks for codes for the whole register
// and not for one learner.
QCoro::Task<QList<QJsonObject>> ElectionService::issue(QString electionId,
                                                       std::optional<QString> studentId) {
    const QJsonValue rows =
        co_await m_client.rpc(QStringLiteral("velmora_election_issue_codes"),
                              {{QStringLiteral("p_election_id"), electionId},
                               {QStringLiteral("p_student_id"), orNull(studentId)}});
    co_return electionRows(rows);
}

QCoro::Task<void> ElectionService::state(QString electionId, QString action) {
    co_await call(
        QStringLiteral("velmora_election_set_state"),
        {{QStringLiteral("p_election_id"), electionId}, {QStringLiteral("p_action"), action}});
}

QCoro::Task<QString> ElectionService::prepareStation(QString electionId) {
    const QJsonObject answer = co_await object(QStringLiteral("velmora_election_prepare_station"),
                                               {{QStringLiteral("p_election_id"), electionId}});
    const QJsonValue key = answer.value(QStringLiteral("station_key"));
    // A missing or non-text key fails here; otherwise it would become an empty string and end up
    // in a phone link that cannot work.
    if (!key.isString())
        throw PlainError(QStringLiteral("The voting phone's key has the wrong shape."));
    co_return key.toString();
}

// The answer is returned as received. Unlike the station form below, an error_code in it is left
// for the caller to notice.
QCoro::Task<QJsonObject> ElectionService::ballot(QString electionId, QString code) {
    co_return co_await object(
        QStringLiteral("velmora_election_ballot"),
        {{QStringLiteral("p_election_id"), electionId}, {QStringLiteral("p_code"), code}});
}

QCoro::Task<QJsonObject> ElectionService::ballotAtStation(QString electionId, QString stationKey,
                                                          QString code) {
    const QJsonObject answer = co_await object(QStringLiteral("velmora_election_ballot_at_station"),
                                               {{QStringLiteral("p_election_id"), electionId},
                                                {QStringLiteral("p_station_key"), stationKey},
                                                {QStringLiteral("p_code"), code}});
    // A refusal arrives as an ordinary object with an error_code, so it passes the shape check
    // above. Without this line the caller would take it for a ballot.
    checkElectionStationResponse(answer);
    co_return answer;
}

QCoro::Task<void> ElectionService::vote(QString electionId, QString code, QJsonObject choices,
                                        QString requestKey) {
    // The request key is passed on as given. A retry of the same submission must bring the same
    // key, as a fresh one would make it look like a new vote.
    const QJsonObject answer = co_await object(QStringLiteral("velmora_election_vote"),
                                               {{QStringLiteral("p_election_id"), electionId},
                                                {QStringLiteral("p_code"), code},
                                                {QStringLiteral("p_choices"), choices},
                                                {QStringLiteral("p_request_key"), requestKey}});
    // Without a station only the acceptance is checked, so a refusal shows the general sentence
    // whatever its reason.
    requireAccepted(answer);
}

QCoro::Task<void> ElectionService::voteAtStation(QString electionId, QString stationKey,
                                                 QString code, QJsonObject choices,
                                                 QString requestKey) {
    const QJsonObject answer = co_await object(QStringLiteral("velmora_election_vote_at_station"),
                                               {{QStringLiteral("p_election_id"), electionId},
                                                {QStringLiteral("p_station_key"), stationKey},
                                                {QStringLiteral("p_code"), code},
                                                {QStringLiteral("p_choices"), choices},
                                                {QStringLiteral("p_request_key"), requestKey}});
    // The refusal check must come first. In the other order a refusal without acceptance, such as
    // station_retry, would show the general sentence and hide the advice to wait a minute.
    checkElectionStationResponse(answer);
    requireAccepted(answer);
}

} // namespace velmora::app::elections
