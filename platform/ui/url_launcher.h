#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace velmora::ui {

// Opens web pages in the browser and mailto: addresses in the mail program.
class UrlLauncher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the address is not http, https or mailto, or nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;

    static bool isLaunchable(const QUrl& url);
};

// Hands the address to the desktop (the user's browser or mail program).
class DesktopUrlLauncher : public UrlLauncher {
    Q_OBJECT
public:
    using UrlLauncher::UrlLauncher;
    bool openUrl(const QUrl& url) override;
};

// Records what would have been opened; for tests.
class RecordingUrlLauncher : public UrlLauncher {
    Q_OBJECT
public:
    using UrlLauncher::UrlLauncher;
    bool openUrl(const QUrl& url) override;

    QList<QUrl> opened;
    bool succeeds = true; // false acts as a machine without a browser
};

} // namespace velmora::ui
