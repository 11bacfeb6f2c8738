#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>

namespace velmora::ui {

// Opens web pages in the browser and mailto: addresses in the mail program, and links of the
// application's own scheme in the application itself.
class UrlLauncher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the address is not http, https, mailto or the application's own scheme, or
    // nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;

    static bool isLaunchable(const QUrl& url);

    // Links of this scheme go to the handler (the application's own link handler), never to the
    // desktop, which would start a program for them.
    void openOwnLinksWith(const QString& scheme, std::function<void(const QUrl&)> handler);

protected:
    // Hands a link of the own scheme to its handler; false for any other address.
    bool openedAsOwnLink(const QUrl& url) const;

private:
    QString m_ownScheme;
    std::function<void(const QUrl&)> m_ownLinks;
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
