#pragma once

#include <QJsonValue>

class QWidget;

namespace velmora::app {

// A candidate's photo from its Base64 text, covering a square of size pixels; a person outline
// when there is none or it cannot be decoded or shown.
QWidget* electionPhoto(const QJsonValue& photo, int size = 64);

} // namespace velmora::app
