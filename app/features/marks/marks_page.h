#pragma once

#include "app/widgets/titled_page.h"

#include <optional>

namespace velmora::app {

// The mark entry page; periodId is the assessment period to open first.
class MarksPage : public TitledPage {
    Q_OBJECT
public:
    explicit MarksPage(std::optional<QString> periodId, QWidget* parent = nullptr);
    const std::optional<QString>& periodId() const { return m_periodId; }

private:
    std::optional<QString> m_periodId;
};

} // namespace velmora::app
