#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QScrollArea;
class QWidget;

// Small pieces the mock screens share.
namespace velmora::app::mock_widgets {

// A drop-down under its caption whose entries are cut with an ellipsis instead of widening the
// screen; combo receives the drop-down.
QWidget* dropDown(const QString& caption, QComboBox** combo);
// The line that shows a failure's sentence in the error colour; hidden while empty.
QLabel* errorLine();
void showError(QLabel* line, const QString& message);
// A frameless area that scrolls content up and down, never sideways.
QScrollArea* verticalScroll(QWidget* content);
// A card's content: a title, a second line and, at its end, a trailing widget (may be null).
QWidget* cardRow(const QString& title, const QString& line, QWidget* trailing);

} // namespace velmora::app::mock_widgets
