/*
 * Holds two checks for voting by code: one turns a station's refusal into a sentence for the
 * voter, the other recognises a station code by its length.
 */
#include "app/core/elections/voting_rules.h"

namespace velmora::app::elections {

void checkElectionStationResponse(const QJsonObject& response) {
    const QJsonValue code = response.value(QStringLiteral("error_code"));
    if (code.isNull() || code.isUndefined())
        return;
    // A code that is not a text becomes an empty string here, matches none of the cases and still
    // ends in the general refusal below.
    const QString text = code.toString();
    if (text == QLatin1String("station_required"))
        throw ElectionVotingException(
            QStringLiteral("Ask the election officer to prepare this phone again."));
    if (text == QLatin1String("station_retry"))
        throw ElectionVotingException(QStringLiteral(
            "Too many incorrect codes on this phone. Wait one minute, then try again."));
    if (text == QLatin1String("code_unavailable"))
        throw ElectionVotingException(
            QStringLiteral("Check the voting code or ask the election officer."));
    throw ElectionVotingException(
        QStringLiteral("Voting is unavailable. Ask the election officer."));
}

bool isStationCode(const QString& typed) {
    // Only the number of characters matters, not which ones: "ab-12 3" keeps five and passes.
    qsizetype kept = 0;
    for (const QChar c : typed) {
        if (c != u'-' && !c.isSpace())
            ++kept;
    }
    return kept == 5;
}

} // namespace velmora::app::elections
