#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::documents {
class PdfDocument;
}

namespace velmora::app::exams {

// The printed mock report: for each learner with result rows, a report starting on a new A4
// page with the school, the sitting, the learner's index number and code, a table of subject
// scores and school grades, the sitting's grade minima and paper weighting, and a footer with the
// page number counted through the whole document. Read from a results reply of
// MockService::results; a learner id keeps that learner's rows only. Throws the FormatError
// "No mock results to print." when no row is selected.
class MockReportPdf {
public:
    MockReportPdf() = delete;

    static documents::PdfDocument document(const QJsonObject& reply,
                                           const std::optional<QString>& learnerId);
    static QByteArray build(const QJsonObject& reply, const std::optional<QString>& learnerId);

    static inline const QString fileName = QStringLiteral("Velmora_Mock_Report.pdf");
};

} // namespace velmora::app::exams
