#pragma once

#include <QWidget>
#include <functional>

namespace velmora::app {

// Wraps the application's content. It shows its child unchanged; the update offers that may
// appear over it are allowed only while it is enabled and promptAllowed answers true.
class AppUpdatePrompt : public QWidget {
    Q_OBJECT
public:
    AppUpdatePrompt(QWidget* child, std::function<bool()> promptAllowed, bool enabled,
                    QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    void setPromptEnabled(bool enabled) { m_enabled = enabled; }
    bool isPromptEnabled() const { return m_enabled; }
    // Whether an offer could be shown right now.
    bool mayPrompt() const { return m_enabled && m_promptAllowed && m_promptAllowed(); }

private:
    QWidget* m_child;
    std::function<bool()> m_promptAllowed;
    bool m_enabled;
};

} // namespace velmora::app
