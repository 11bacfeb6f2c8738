#pragma once

#include "app/theme/styles.h"

#include <QString>

class QFrame;
class QLabel;
class QLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The parts that the workspace's list pages are made of.
namespace velmora::app::parts {

// A page's heading and the line under it.
QWidget* heading(const QString& title, const QString& line,
                 theme::TextRole role = theme::TextRole::PageTitle);
// A wrapped text whose lines are centred in the width it is given. Centre a text this way, never
// by placing its label in the middle of a layout: a wrapped label placed at its own width is given
// the height its text needs across the whole width, fewer lines than it then draws.
QLabel* centredText(const QString& text, theme::TextRole role = theme::TextRole::Body,
                    theme::Tone tone = theme::Tone::Normal);
// An icon button known by its tooltip (also its accessible name).
QToolButton* iconButton(const QString& iconName, const QString& tooltip,
                        theme::Tone tone = theme::Tone::Normal);
// A small pill beside a name: a count, a code, a state.
QLabel* tag(const QString& text);
QFrame* divider();
// A frosted panel holding a busy bar, or a centred message.
QWidget* busyPanel();
QWidget* messagePanel(const QString& message, const QString& iconName = {});
// Removes and deletes every item of the layout, but for the lists kept across redraws in it
// (keepAcrossRedraws), which go back to their owners.
void clear(QLayout* layout);
// Removes every item of the layout and hides its widgets at once; they are deleted later, since
// one of them may hold the control whose signal led here. Lists kept across redraws in it go back
// to their owners.
void clearLater(QLayout* layout);

} // namespace velmora::app::parts
