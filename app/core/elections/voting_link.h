#pragma once

#include "platform/router/location.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace velmora::app::elections {

// The voting phone's address on the public website: its base address, "/#/student-vote?election="
// with the election id and "&station=" with the station key, both percent-encoded.
QString votingPhoneLink(const QUrl& website, const QString& electionId, const QString& stationKey);

// The voting page a phone link of that website asks for (its election and station, "" when
// absent); none for any other address.
std::optional<router::Location> votingRouteOf(const QUrl& link, const QUrl& website);

} // namespace velmora::app::elections
