#pragma once

#include "app/widgets/titled_page.h"

#include <optional>

namespace velmora::app {

// The results review page.
class ResultsPage : public TitledPage {
    Q_OBJECT
public:
    explicit ResultsPage(std::optional<QString> periodId, QWidget* parent = nullptr);
    const std::optional<QString>& periodId() const { return m_periodId; }

private:
    std::optional<QString> m_periodId;
};

} // namespace velmora::app
