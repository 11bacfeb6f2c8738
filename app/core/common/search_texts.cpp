/*
 * Lowers one text per row in row order, so the index holds() takes is the row's place in the list
 * given here.
 */
#include "app/core/common/search_texts.h"

namespace velmora::app {

SearchTexts::SearchTexts(const QJsonArray& rows, const Text& text) {
    m_texts.reserve(rows.size());
    for (const QJsonValue& row : rows)
        m_texts.append(text(row.toObject()).toLower());
}

SearchTexts::SearchTexts(const QList<QJsonObject>& rows, const Text& text) {
    m_texts.reserve(rows.size());
    for (const QJsonObject& row : rows)
        m_texts.append(text(row).toLower());
}

} // namespace velmora::app
