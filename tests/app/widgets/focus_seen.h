#pragma once

// How the walks of the keyboard tell that a control shows the focus: its look once it has the
// focus, against its look just before, each over what it stands on.
#include <QImage>

class QWidget;

namespace velmora::test {

// What a widget stands on, in its window: the part of the window it covers, as drawn now.
QImage backdropOf(QWidget* widget);

// A widget's own look drawn over what it stands on (white where that is not known whole): what it
// leaves see-through shows what lies under it.
QImage over(const QImage& look, const QImage& backdrop);

// What the window shows of widget and a few pixels around it, as drawn now: a ring the widget's
// frame or an overlay draws over its edge included.
QImage lookAround(QWidget* widget);

// Whether a person tells two looks apart: enough of their pixels differ plainly (a ring a pixel
// wide round a small box), not by a shade the eye misses, as a ring in the blue of a button it
// stands on does.
bool toldApart(const QImage& one, const QImage& other);

} // namespace velmora::test
