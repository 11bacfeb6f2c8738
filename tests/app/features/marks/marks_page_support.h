#pragma once

#include "tests/support/page_session.h"

#include <QString>

class QLineEdit;

namespace velmora::test {

// The mark cell of a learner and component as a user finds it: by the learner's name and the
// component's title in the grid's header.
QLineEdit* markCell(QWidget* page, const QString& learner, const QString& componentTitle);
// Types into a mark cell as a user would, replacing what it held.
void typeMark(QWidget* page, const QString& learner, const QString& componentTitle,
              const QString& text);
// Waits until something in the window shows the text.
bool eventuallyShows(QWidget* root, const QString& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15));

inline const QString classScoreTitle = QStringLiteral("Internal Assessment (IAS)");
inline const QString examTitle = QStringLiteral("End-of-Term Examination (ETES)");

} // namespace velmora::test
