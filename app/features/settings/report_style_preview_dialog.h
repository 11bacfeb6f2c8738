#pragma once

#include "app/widgets/dialog_base.h"

#include <QImage>

namespace velmora::app {

// The sample report card as it will print: the page drawn on screen, to look at only.
class ReportStylePreviewDialog : public DialogBase {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Sample preview — current report layout");

    ReportStylePreviewDialog(QWidget* parent, const QImage& page);
};

} // namespace velmora::app
