#pragma once

#include <QString>
#include <QUrl>

namespace velmora::app::elections {

// The voting phone's address on the public website: its base address, "/#/student-vote?election="
// with the election id and "&station=" with the station key, both percent-encoded.
QString votingPhoneLink(const QUrl& website, const QString& electionId, const QString& stationKey);

} // namespace velmora::app::elections
