// The desktop's printed report card of one report map, for the website's tests to compare their
// own card with: desktop_report_card MAP.json CARD.pdf writes the card of the map in the JSON file.
#include "app/core/reports/report_card_pdf_service.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: desktop_report_card MAP.json CARD.pdf\n", stderr);
        return 2;
    }
    QFile map(QString::fromLocal8Bit(argv[1]));
    if (!map.open(QIODevice::ReadOnly)) {
        std::fputs("the report map cannot be read\n", stderr);
        return 1;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(map.readAll(), &error);
    if (!document.isObject()) {
        std::fprintf(stderr, "the report map is no JSON object: %s\n",
                     qPrintable(error.errorString()));
        return 1;
    }
    try {
        const QByteArray pdf = velmora::test::runTask(
            velmora::app::reports::ReportCardPdfService().build(document.object()));
        QFile card(QString::fromLocal8Bit(argv[2]));
        if (!card.open(QIODevice::WriteOnly) || card.write(pdf) != pdf.size()) {
            std::fputs("the card cannot be written\n", stderr);
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "the card could not be made: %s\n", failure.what());
        return 1;
    }
    return 0;
}
