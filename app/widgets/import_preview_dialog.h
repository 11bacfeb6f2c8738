#pragma once

#include "app/core/services/tabular_parser.h"

#include <QDialog>

class QFrame;

namespace velmora::app {

// The import preview: a panel over a dimmed copy of the owning window; a click on the dimmed
// part dismisses it like "Cancel".
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxPreviewRows = 20;

    ImportPreviewDialog(QWidget* context, const QList<TabularRecord>& rows, const QString& message);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* m_panel = nullptr;
};

} // namespace velmora::app
