#include "app/widgets/elided_label.h"

namespace velmora::app {

namespace {

// Enough for any name at a phone's width; a longer text is not a name but a sentence.
constexpr int twoLines = 2;

} // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : ClampedLabel(text, twoLines, parent) {
    // A line of its own in a row of controls stands level with them.
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace velmora::app
