#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QPageLayout;

namespace velmora::documents {
class PdfDocument;
}

namespace velmora::app::exams {

// The question paper candidates sit: the school, the paper's title and details, candidate lines,
// instructions, then each section in a ruled box with its questions, marks and options A, B, ...
// in order, on the page format the print dialog asks for, with "Page N of M" on every page.
// Rows are read as ExamService returns them; the inputs are not changed.
class ExamPaperPdfService {
public:
    ExamPaperPdfService() = delete;

    static documents::PdfDocument document(const QPageLayout& format, const QJsonObject& paper,
                                           const QJsonArray& questions, const QString& schoolName,
                                           const QJsonArray& sections);
    // The same document as PDF bytes.
    static QByteArray build(const QPageLayout& format, const QJsonObject& paper,
                            const QJsonArray& questions, const QString& schoolName,
                            const QJsonArray& sections);
};

} // namespace velmora::app::exams
