#pragma once

#include "app/widgets/clamped_label.h"

namespace velmora::app {

// A short text of data (a name, a title, a cell of a table) drawn whole: on one line where it
// fits, on a second where it does not, as a learner's surname on a phone's width; cut with an
// ellipsis only past the second line, with the whole text in the tooltip.
class ElidedLabel : public ClampedLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace velmora::app
