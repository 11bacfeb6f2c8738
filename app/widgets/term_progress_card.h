#pragma once

#include "app/core/common/caller.h"
#include "app/widgets/glass_card.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// How far one term is from printable report cards: the counts of work left, the next step, and
// chips that open the screens where each count is worked off. Loads itself when made.
class TermProgressCard : public GlassCard {
    Q_OBJECT
public:
    using ReadyReports = std::function<void(bool)>;

    // onReadyReports is told after every successful load whether reports are ready. A caller its
    // host has read already spares the first load reading it again.
    explicit TermProgressCard(ReadyReports onReadyReports = {},
                              std::optional<Caller> knownCaller = std::nullopt,
                              QWidget* parent = nullptr);

    QCoro::Task<void> load();
    bool isLoading() const { return m_loading; }

private:
    void chooseTerm(int index);
    void render();

    ReadyReports m_onReadyReports;
    std::optional<Caller> m_knownCaller;
    QJsonArray m_terms;
    QJsonObject m_progress;
    std::optional<QString> m_termId;
    std::optional<QString> m_error;
    bool m_loading = true;

    QPushButton* m_refresh;
    QComboBox* m_termBox;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
};

} // namespace velmora::app
