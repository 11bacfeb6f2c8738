#pragma once

#include <QString>
#include <QStringList>

namespace velmora::runner {

// The link among a start's arguments that the application is to open: the first one in the
// application's own scheme, or on the public website (its address followed by "/", as a voting
// phone's or the portal sign-in's link), in any letter case; empty when there is none.
QString launchLinkOf(const QStringList& arguments);

} // namespace velmora::runner
