#pragma once

#include "platform/documents/pdf_document.h"

#include <QJsonObject>
#include <QList>
#include <optional>

namespace velmora::app::elections {

// The printed election on A4 with 20 mm margins, every page headed by the school's name and the
// election's title: without codes the final results (the closing time as received, ballots cast
// against the register, and each position's outcome and candidates' votes in the detail's
// order); with codes the private code slips, one bordered box per named learner.
documents::PdfDocument electionDocument(const QJsonObject& detail,
                                        const std::optional<QList<QJsonObject>>& codes);

} // namespace velmora::app::elections
