#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QPushButton;

namespace velmora::app {

// Parts the two support sheets share.

// Shows at once the widgets just added to a layout of a shown widget (a layout otherwise shows them
// one event later), so a list drawn again never shows a gap.
void showLayoutWidgets(QLayout* layout);

// Closes the bottom sheet that holds sheet (or sheet itself when it stands alone).
void closeSheet(QWidget* sheet);
// The handle at the top of a bottom sheet.
QWidget* grabHandle();
// A round avatar with a support icon ("support_agent", "priority_high").
QLabel* supportAvatar(const QString& iconName);
// A small pill-shaped tag with a code in it.
QLabel* supportTag(const QString& text);
// An icon button with its tooltip, also its accessible name.
QPushButton* sheetIconButton(const QString& iconName, const QString& tooltip);
// The header row: avatar, title, the lines under it, then the buttons on the right.
QWidget* sheetHeader(QLabel* avatar, QWidget* titles, const QList<QPushButton*>& buttons);

// One ticket of a support list, the whole entry a button: avatar, title, tags and a chevron in a
// support list; avatar, title on one line and the school in the console's recent activity.
class SupportTicketEntry : public QWidget {
    Q_OBJECT
public:
    enum class Look { SchoolUser, Operator, Recent };

    SupportTicketEntry(const QJsonObject& ticket, Look look, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velmora::app
