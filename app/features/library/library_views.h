#pragma once

#include "app/widgets/page_submit.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

// The rows and cards of the library page.
namespace velmora::app::library_views {

// A metric: its icon, a small grey label and a large value.
QWidget* metricCard(const QString& iconName, const QString& label, QLabel* value);

// A title of the catalogue: a lock or book icon, the title and its details, the availability
// chip, "Edit" and "Archive" or "Restore". From 680 wide the actions sit beside the details.
QWidget* titleRow(const QJsonObject& title, bool wide, const PressWork& edit,
                  const PressWork& toggleActive);

// A loan: a warning or hand-in icon, the book's title, the borrower and due date, the status
// chip and "Return" while the copy is out.
QWidget* loanRow(const QJsonObject& loan, const QDate& today, bool wide, const PressWork& giveBack);

} // namespace velmora::app::library_views
