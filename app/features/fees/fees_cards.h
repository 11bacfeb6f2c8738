#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace velmora::app::fees_cards {

// The card every block of the fees pages sits in.
QWidget* card(QWidget* content);
// A figure with its caption above, in a small card of its own.
QWidget* figure(const QString& caption, const QString& value);
// A list card: its title, an optional line under it, then its rows divided, or the empty text.
QWidget* list(const QString& title, const QString& line, const QList<QWidget*>& rows,
              const QString& empty);
// A list row: title and subtitle at the left, controls at the right.
QWidget* row(const QString& title, const QString& subtitle, const QList<QWidget*>& trailing);

} // namespace velmora::app::fees_cards
