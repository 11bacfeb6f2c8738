#pragma once

#include <QJsonObject>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace velmora::app {

namespace assessment {
class MarksSheet;
}

// What the selection card shows of an opened period: the pills (phase, weighting, status and
// how many marks are entered) and the breakdown of its internal and examination components.
class MarksPeriodSummary : public QWidget {
    Q_OBJECT
public:
    MarksPeriodSummary(const assessment::MarksSheet& sheet, const QJsonObject& scope,
                       QWidget* parent = nullptr);

    // The entered count follows the cells.
    void refreshCounts();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* pills(const QJsonObject& scope);
    QWidget* breakdown();

    const assessment::MarksSheet& m_sheet;
    QLabel* m_counts = nullptr;
    QBoxLayout* m_tiles = nullptr;
};

} // namespace velmora::app
