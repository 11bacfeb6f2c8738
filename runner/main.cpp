/*
 * Starts the desktop application: it picks a deep link out of the arguments, offers it to an
 * instance already running and exits if one answers the connection. Otherwise it claims the
 * socket, registers the plug-ins, loads the module into a still hidden window and runs the event
 * loop. The order matters: the launch link is delivered after the plug-ins are registered and
 * before the module starts.
 */
#include "platform/host/module_host.h"
#include "platform/host/plugin_registry.h"
#include "runner/launch_link.h"
#include "runner/module_loader.h"
#include "runner/plugin_registrant.h"
#include "runner/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

using namespace velmora;

static void raise(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));

    // Drops the program name, so the link search and the module see only the arguments that follow
    // it.
    const QStringList arguments = application.arguments().mid(1);
    const QString launchLink = runner::launchLinkOf(arguments);

    runner::SingleInstance instance(runner::SingleInstance::defaultServerName());
    // An empty link is handed over too, so a plain second start still raises the first window.
    if (instance.handOverToRunningInstance(launchLink))
        return 0;
    // Failing to listen does not end the start: it is reported and the application runs on.
    if (!instance.listen())
        std::fprintf(stderr, "Velmora: could not claim the single-instance socket\n");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.setGeometry(10, 10, 1280, 720);

    runner::registerPlugins(&application);
    if (!launchLink.isEmpty())
        runner::deliverLaunchLink(launchLink);
    QObject::connect(&instance, &runner::SingleInstance::activationRequested, &window,
                     [&window](const QString& link) {
                         if (!link.isEmpty())
                             runner::deliverLaterLink(link);
                         raise(&window);
                     });

    platform::ModuleHost host{&window, arguments, &platform::PluginRegistry::instance()};
    const QString moduleDir =
        QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    QString error;
    if (!runner::loadAndStartModule(moduleDir, host, &error)) {
        std::fprintf(stderr, "Velmora: %s\n", qPrintable(error));
        return 1;
    }

    // Show once the module's first frame is laid out, so the window never opens blank.
    QTimer::singleShot(0, &window, [&window] {
        window.ensurePolished();
        window.show();
    });
    return application.exec();
}
