#pragma once

#include "platform/base/errors.h"

#include <QJsonObject>
#include <QString>

namespace velmora::app::elections {

// A sentence for the voter about a station's answer; shown as it stands.
class ElectionVotingException : public FormatError {
public:
    using FormatError::FormatError;
};

// Returns when the answer holds no `error_code` (absent or null); otherwise throws the sentence
// for that code.
void checkElectionStationResponse(const QJsonObject& response);

// Whether a code typed without a station link has exactly five characters once every dash and
// white-space character is taken out: such codes work only on a prepared voting phone.
bool isStationCode(const QString& typed);

} // namespace velmora::app::elections
