#pragma once

#include <QObject>

namespace velmora::runner {

// Creates the platform plug-ins and registers them in the order the module expects:
// app links, file selector, push-messaging core, secure storage, printing, URL launcher.
void registerPlugins(QObject* owner);

// Hands a deep link to the app-links plug-in: the launch link once, later links as they come.
void deliverLaunchLink(const QString& link);
void deliverLaterLink(const QString& link);

} // namespace velmora::runner
