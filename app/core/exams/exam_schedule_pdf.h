#pragma once

#include <QByteArray>
#include <QJsonArray>

namespace velmora::documents {
class PdfDocument;
}

namespace velmora::app::exams {

// The printed examination timetable: a heading and one ruled row per session (date, class and
// subject, paper code, times, venue, invigilators) in the order given, on A4 portrait pages
// whatever the printer's format. Sessions are rows as ExamScheduleService reads them.
class ExamSchedulePdf {
public:
    ExamSchedulePdf() = delete;

    static documents::PdfDocument document(const QJsonArray& sessions);
    static QByteArray build(const QJsonArray& sessions);
};

} // namespace velmora::app::exams
