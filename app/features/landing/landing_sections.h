#pragma once

#include <QList>
#include <QMargins>
#include <functional>

class QWidget;

// The bands of the landing page below its hero. Each builds its widgets; the page gives the
// actions of their buttons.
namespace velmora::app::landing {

using Action = std::function<void()>;

// A full-width band (a plain white one unless one is given) whose content is centred and at
// most 1240 pixels wide.
QWidget* band(QWidget* content, const QMargins& margins, QWidget* into = nullptr);
// Widgets at their own widths on one line, wrapping onto more lines where the width runs out;
// each line centred when asked.
QWidget* wrapping(const QList<QWidget*>& parts, int spacing, bool centred = false);
QWidget* proofStrip();
QWidget* featuresSection();
QWidget* windowsSection(Action download, Action readGuide);
QWidget* androidSection(Action download, Action readManual);
QWidget* workflowSection();
QWidget* rolesSection();
QWidget* aiSection();
QWidget* securitySection();
QWidget* faqSection();
QWidget* finalCta(Action createAccount, Action windows, Action android);

} // namespace velmora::app::landing
