#pragma once

#include "platform/host/plugin_registry.h"
#include "platform/router/router.h"
#include "platform/router/router_view.h"
#include "platform/router/shell_widget.h"
#include "platform/ui/url_launcher.h"
#include "tests/support/wait_until.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

namespace velmora::test {

// A window of a given width whose router shows the page under test at "/start" and a plain
// label for every other path, so that a test sees where the page's buttons lead. A recording
// URL launcher stands in for the browser and the mail program.
class PublicRoutes {
public:
    PublicRoutes(std::function<QWidget*()> build, int width, int height = 800) {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::urlLauncher), &launcher);
        router::RouterConfig config;
        config.routes.append(
            {QStringLiteral("/start"), [build](const router::Location&) { return build(); }});
        for (const char* path : {"/", "/login", "/register", "/manual", "/about"}) {
            const QString name = QString::fromLatin1(path);
            config.routes.append(
                {name, [name](const router::Location&) { return new QLabel(name); }});
        }
        config.redirect = [](router::Location) -> QCoro::Task<std::optional<router::Location>> {
            co_return std::nullopt;
        };
        config.initialLocation = router::Location::parse(QStringLiteral("/start"));
        m_router = std::make_unique<router::Router>(config);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_router->view());
        window.resize(width, height);
        window.show();
        m_router->start();
        waitUntil([this] { return path() == QLatin1String("/start") && page(); });
    }
    ~PublicRoutes() {
        platform::PluginRegistry::instance().unregisterPlugin(
            QString::fromLatin1(platform::plugin_names::urlLauncher));
    }

    QString path() const { return m_router->currentLocation().path; }
    QWidget* page() const { return static_cast<router::RouterView*>(m_router->view())->page(); }
    // Waits until the router has moved to path.
    bool landsOn(const QString& target) {
        return waitUntil([&] { return path() == target; });
    }

    ui::RecordingUrlLauncher launcher;
    QWidget window;

private:
    std::unique_ptr<router::Router> m_router;
};

} // namespace velmora::test
