#pragma once

#include <QVariantMap>
#include <QWidget>
#include <functional>

namespace velmora::app {

class ExpandableSection;

// The nine foundation steps of a new school as a closed section "Your school setup": how many
// are ready, the next one to do with a button that opens its screen, and every step with a
// button to its screen. Its host decides which steps are done (the status map of
// schoolSetupSteps) and what "Refresh setup checks" does; without an action that button is off.
class SchoolSetupChecklist : public QWidget {
    Q_OBJECT
public:
    SchoolSetupChecklist(const QVariantMap& status, std::function<void()> onRefresh,
                         QWidget* parent = nullptr);

    // Draws the steps of a new status map at once, keeping the section open or closed.
    void setStatus(const QVariantMap& status);

private:
    void rebuild();

    QVariantMap m_status;
    std::function<void()> m_onRefresh;
    QWidget* m_body;
    ExpandableSection* m_section;
};

} // namespace velmora::app
