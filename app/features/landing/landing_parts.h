#pragma once

#include <QString>

class QWidget;

// The small display parts of the landing page: none of them reacts to a click.
namespace velmora::app::landing {

// The release the page offers for download, as it names it: "Velmora v1.0" (its files carry
// "v1.0" too). Not this build's version, which the update checks and the About page own.
QString releaseName();

// The logo tile and the product name; light on the dark footer.
QWidget* brand(bool light);
// A white pill with a thin border, a blue tick and a bold label.
QWidget* checkChip(const QString& text);
// A small blue icon and a grey label.
QWidget* microTrust(const QString& icon, const QString& text);
// A pale box with a blue icon and a bold label.
QWidget* securityPill(const QString& icon, const QString& text);
QWidget* featureCard(const QString& icon, const QString& title, const QString& description);
QWidget* stepCard(const QString& number, const QString& title, const QString& description);
QWidget* roleCard(const QString& icon, const QString& title, const QString& description);
// The static dashboard illustration of the hero.
QWidget* dashboardPreview();
// The static desktop-window illustration of the Windows section.
QWidget* windowsVisual();
// The Android card: a white square with the Android icon and two centred lines.
QWidget* androidCard();

} // namespace velmora::app::landing
