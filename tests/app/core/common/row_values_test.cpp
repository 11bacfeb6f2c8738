// The line of a row's optional parts: each present part once, one separator between two of them,
// none where a part is missing.
#include "app/core/common/row_values.h"

#include <gtest/gtest.h>

using velmora::app::joinPresent;

TEST(JoinPresent, SeparatesOnlyThePartsThatAreThere) {
    const struct {
        QStringList parts;
        const char* separator;
        const char* line;
    } cases[] = {
        {{"TF1-000001", "female"}, "  ·  ", "TF1-000001  ·  female"},
        {{"TF1-000001", ""}, "  ·  ", "TF1-000001"},
        {{"", "female"}, "  ·  ", "female"},
        {{"TE4A0A5A757", "", ""}, " • ", "TE4A0A5A757"},
        {{"TE4A0A5A757", "", "Ashanti"}, " • ", "TE4A0A5A757 • Ashanti"},
        {{"", "Kumasi", ""}, " • ", "Kumasi"},
        {{"TE4A0A5A757", "  ", "Ashanti"}, " • ", "TE4A0A5A757 • Ashanti"}, // blanks are missing
        {{"", "", ""}, " • ", ""},
        {{}, " | ", ""},
        {{"Hill School", "2025/2026"}, " | ", "Hill School | 2025/2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinPresent(c.parts, QString::fromUtf8(c.separator)).toStdString(), c.line)
            << c.parts.join(QLatin1Char(',')).toStdString();
}
