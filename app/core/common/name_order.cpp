#include "app/core/common/name_order.h"

#include <QLocale>

namespace velmora::app {

namespace {

// A name as it is compared: composed, so that a letter typed as its base and marks is the letter
// typed whole.
QString composed(const QString& name) {
    return name.normalized(QString::NormalizationForm_C);
}

} // namespace

// The names of a school in West Africa are written in English and in its languages' alphabets,
// which English's dictionary order (the common order of Latin letters) places as their readers do.
NameOrder::NameOrder()
    : m_collator(QLocale(QLocale::English, QLocale::UnitedKingdom)) {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
    m_collator.setNumericMode(true);
}

QCollatorSortKey NameOrder::key(const QString& name) const {
    return m_collator.sortKey(composed(name));
}

bool NameOrder::before(const QString& first, const QString& second) const {
    return m_collator.compare(composed(first), composed(second)) < 0;
}

} // namespace velmora::app
