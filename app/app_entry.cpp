#include "app_entry.h"

#include "platform/host/module_host.h"

#include <QVBoxLayout>
#include <QWidget>

namespace velmora::app {

int startModule(platform::ModuleHost* host) {
    if (!host || !host->window)
        return 1;
    auto* layout = new QVBoxLayout(host->window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new QWidget(host->window);
    root->setObjectName(QStringLiteral("appRoot"));
    layout->addWidget(root);
    return 0;
}

} // namespace velmora::app
