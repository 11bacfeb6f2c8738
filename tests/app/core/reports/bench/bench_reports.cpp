// Times drawing a class's report cards: the report maps in the JSON file given (the `reports` of a
// class batch) made into one PDF, several times. Prints the median in milliseconds and the pages
// of one document as JSON. Not a test.
#include "app/core/reports/report_card_pdf_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_reports REPORTS.json OUT.pdf [RUNS]\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly))
        return 1;
    const QJsonArray reports = QJsonDocument::fromJson(input.readAll()).array();
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    std::vector<double> times;
    QByteArray pdf;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QCoro::Task<QByteArray> build =
            velmora::app::reports::ReportCardPdfService().buildBatch(reports);
        pdf = QCoro::waitFor(build);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(pdf) != pdf.size())
        return 1;
    const QJsonObject result{{QStringLiteral("median_ms"), times.at(times.size() / 2)},
                             {QStringLiteral("pages"), static_cast<int>(reports.size())}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
