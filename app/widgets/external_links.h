#pragma once

#include <QUrl>

namespace velmora::app {

// Opens a web page in the browser, a mail address in the mail program, or a link of the
// application's own scheme in the application, through the URL launcher the runner registered.
// False when there is none or it could not open the address.
bool openExternally(const QUrl& address);

} // namespace velmora::app
