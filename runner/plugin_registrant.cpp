/*
 * Creates the platform plug-ins, enters them in the shared registry under fixed names and forwards
 * deep links to the app-links one. Links come from three sides: the launch arguments, a later
 * start, and an own-scheme link opened inside the application. They are passed on by method name
 * through Qt's meta-object system, so renaming setLaunchLink or deliverLink in the plug-in would
 * still compile here but break delivery at run time.
 */
#include "runner/plugin_registrant.h"

#include "platform/documents/document_presenter.h"
#include "platform/host/plugin_registry.h"
#include "platform/links/app_links.h"
#include "platform/notify/push_messaging.h"
#include "platform/storage/preferences.h"
#include "platform/storage/secure_store.h"
#include "platform/storage/secure_store_factory.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/url_launcher.h"
#include "velmora/build_settings.h"

#include <QMetaObject>
#include <QPointer>

namespace velmora::runner {

using platform::PluginRegistry;
namespace names = platform::plugin_names;

void registerPlugins(QObject* owner) {
    PluginRegistry& registry = PluginRegistry::instance();
    auto add = [&registry](const char* name, QObject* plugin) {
        registry.registerPlugin(QString::fromLatin1(name), plugin);
    };
    // Kept in a variable because the URL launcher's callback further down needs the same object.
    auto* appLinks = new links::AppLinks(owner);
    add(names::appLinks, appLinks);
    add(names::fileSelector, new ui::SystemFileDialogs(owner));
    add(names::pushMessagingCore,
        new notify::PushMessaging(std::make_unique<storage::Preferences>(), owner));
    add(names::secureStorage, storage::createSecureStore(owner));
    add(names::printing, new documents::DialogDocumentPresenter(owner));
    auto* launcher = new ui::DesktopUrlLauncher(owner);
    // A link of the application's own scheme ("Open link" of an invitation) reaches its own link
    // handler, after the click that opened it has been handled.
    launcher->openOwnLinksWith(QString::fromLatin1(build::deepLinkScheme),
                               [links = QPointer<links::AppLinks>(appLinks)](const QUrl& link) {
                                   // The QPointer turns null once the plug-in is deleted, so a
                                   // link opened after that is ignored.
                                   if (links)
                                       QMetaObject::invokeMethod(links, "deliverLink",
                                                                 Qt::QueuedConnection,
                                                                 Q_ARG(QString, link.toString()));
                               });
    add(names::urlLauncher, launcher);
}

static void invokeOnAppLinks(const char* method, const QString& link) {
    // Registration has to come first: when the lookup gives null, the link is dropped without a
    // message.
    if (QObject* links = PluginRegistry::instance().plugin(QString::fromLatin1(names::appLinks)))
        QMetaObject::invokeMethod(links, method, Q_ARG(QString, link));
}

void deliverLaunchLink(const QString& link) {
    invokeOnAppLinks("setLaunchLink", link);
}
void deliverLaterLink(const QString& link) {
    invokeOnAppLinks("deliverLink", link);
}

} // namespace velmora::runner
