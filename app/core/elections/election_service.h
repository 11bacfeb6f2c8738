#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::elections {

// Student elections through their remote procedures, one call each: the administration screen's
// operations and the voting phone's ballot and vote. Holds no state; the server works out the
// caller's school and write permission, and keeps plain codes out of every answer but the one
// that issues them. Backend failures reach the caller unchanged; an answer of the wrong shape
// fails the call.
class ElectionService {
public:
    explicit ElectionService(backend::BackendClient& client = sharedClient());

    // The procedure's answer, which must be an object.
    QCoro::Task<QJsonObject> object(QString procedure, QJsonObject parameters = {});

    QCoro::Task<QJsonObject> catalogue();
    QCoro::Task<QJsonObject> detail(QString electionId);
    // The new election's id.
    QCoro::Task<QString> create(QString yearId, QString title);
    QCoro::Task<QList<QJsonObject>> candidateLearners(QString electionId);
    // A new candidate when candidateId is none; no photo when photo is none.
    QCoro::Task<void> saveLinkedCandidate(std::optional<QString> candidateId, QString electionId,
                                          std::optional<QString> photo, QString positionId,
                                          QString studentId);
    // Removes the candidate.
    QCoro::Task<void> candidate(QString electionId, QString positionId, QString candidateId);
    QCoro::Task<void> refreshRegister(QString electionId);
    // Codes for every registered learner without one (no learner), or a new code in place of the
    // learner's unused one. The only answer that holds plain codes.
    QCoro::Task<QList<QJsonObject>> issue(QString electionId, std::optional<QString> studentId);
    // action: "open" or "close".
    QCoro::Task<void> state(QString electionId, QString action);
    // The station key of a newly prepared voting phone.
    QCoro::Task<QString> prepareStation(QString electionId);

    // The voting phone: without a station key the plain procedures, with one the station's.
    // Station refusals become ElectionVotingException sentences. A vote carries the request key of
    // the submission (RequestAttempt): the server answers a repeat of the key with the same code as
    // it answered the first time, so a vote whose answer was lost is confirmed, not cast twice.
    QCoro::Task<QJsonObject> ballot(QString electionId, QString code);
    QCoro::Task<QJsonObject> ballotAtStation(QString electionId, QString stationKey, QString code);
    QCoro::Task<void> vote(QString electionId, QString code, QJsonObject choices,
                           QString requestKey);
    QCoro::Task<void> voteAtStation(QString electionId, QString stationKey, QString code,
                                    QJsonObject choices, QString requestKey);

private:
    QCoro::Task<void> call(QString procedure, QJsonObject parameters);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::elections
