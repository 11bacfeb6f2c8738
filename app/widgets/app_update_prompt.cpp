#include "app/widgets/app_update_prompt.h"

#include <QVBoxLayout>

namespace velmora::app {

AppUpdatePrompt::AppUpdatePrompt(QWidget* child, std::function<bool()> promptAllowed, bool enabled,
                                 QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_promptAllowed(std::move(promptAllowed))
    , m_enabled(enabled) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace velmora::app
