/*
 * Helpers for walking a page at several widths: they find the tab bars in sight, tell one from
 * another by its tab texts, switch tabs, and write the CSV file the walk imports.
 */
#include "tests/app/widgets/hurried_widths.h"

namespace velmora::test {

QList<QTabBar*> tabBarsIn(QWidget* root) {
    QList<QTabBar*> bars;
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (bar->isVisible())
            bars.append(bar);
    }
    return bars;
}

// Joined texts outlive the bar itself, but two bars with the same texts in the same order give the
// same key.
QString tabsOf(const QTabBar* bar) {
    QStringList tabs;
    for (int index = 0; index < bar->count(); ++index)
        tabs.append(bar->tabText(index));
    return tabs.join(QLatin1Char('|'));
}

void chooseTab(QTabBar* bar, int index) {
    if (bar->currentIndex() == index)
        return;
    // The whole tab must lie inside the bar: one cut off at the edge is chosen directly, since its
    // centre may be out of a click's reach.
    if (!bar->rect().contains(bar->tabRect(index)))
        bar->setCurrentIndex(index); // behind the bar's scroll arrows
    else
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Empty when the file cannot be opened; the path holds only while folder lives.
QString learnersToImport(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("learners.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray rows = "student_code,full_name,date_of_birth,admission_date,guardian_name,"
                      "guardian_phone,guardian_email,address,gender\n";
    // Row 7 becomes HH-007, born 2013-02-07; more than 28 rows would run past the end of February.
    for (int n = 1; n <= 24; ++n)
        rows += QStringLiteral("HH-%1,Walk Importee %1,2013-02-%2,2026-09-08,Abena Serwaa "
                               "Asante-Boateng,0244123456,guardian%1@example.com,House 12 Ring "
                               "Road East Accra,Female\n")
                    .arg(n, 3, 10, QLatin1Char('0'))
                    .arg(n, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    file.write(rows);
    return path;
}

} // namespace velmora::test
