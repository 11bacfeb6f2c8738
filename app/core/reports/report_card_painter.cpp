/*
 * Draws one learner's report card through a QPainter as five bands stacked from top to bottom:
 * school header, title, learner facts, subject table and closing block. paintReportCard adds up
 * the band heights first, picks a scale from the sum, and then hands each draw function the
 * rectangle it must stay in. The draw functions share one CardPainter, which holds the painter and
 * the style's two colours and lays text out the same way for measuring as for drawing. Values are
 * read from the report's JSON, where a missing part counts as an empty object, so a sparse report
 * still gives a whole card.
 */
#include "app/core/reports/report_card_painter.h"

#include "app/core/reports/report_card_style.h"
#include "app/core/reports/report_card_values.h"
#include "platform/documents/pdf_document.h"

#include <QJsonArray>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace velmora::app::reports {

namespace {

namespace values = report_card_values;

// Equals the page width less sidePadding on both sides (595.28 - 2 * 40), so changing one of them
// alone moves the card off the page's centre.
constexpr qreal cardWidth = 515.28;
constexpr qreal sidePadding = 40;
constexpr qreal topPadding = 54;
constexpr qreal headerHeight = 132;
constexpr qreal titleHeight = 29;
constexpr qreal learnerHeight = 115;
constexpr qreal tableHeaderHeight = 43;
constexpr qreal tableRowHeight = 27;
constexpr qreal bottomHeight = 139;
const QColor grey(0xFF757575);

// How a piece of text is set, with the size in points. Callers fill it by position, as in {7,
// true, grey, Qt::AlignCenter, 2}, so the order of the fields must stay. A maxLines of 1 also
// turns wrapping off in layOut.
struct Look {
    qreal size = 7;
    bool bold = false;
    QColor colour = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int maxLines = 1;
};

// Gives an empty object when the part is missing or is not an object, so look-ups in the result
// yield undefined values and need no check of their own.
QJsonObject part(const QJsonObject& report, const char* name) {
    const QJsonValue value = report.value(QLatin1String(name));
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonValue field(const QJsonObject& row, const char* name) {
    return row.value(QLatin1String(name));
}

// Draws in points: one unit is one point, and fonts are sized in points on any device.
class CardPainter {
public:
    // The painter must already be active, because its device is asked for the dpi here, and it
    // must outlive this object, which keeps a reference. The vertical dpi is taken since a font's
    // point size is a height.
    CardPainter(QPainter& painter, const ReportCardStyle& style)
        : m_painter(painter)
        , m_dpi(painter.device()->logicalDpiY())
        , m_primary(QColor::fromRgba(style.primary))
        , m_accent(QColor::fromRgba(style.accent)) {}

    QPainter& painter() { return m_painter; }
    const QColor& primary() const { return m_primary; }
    const QColor& accent() const { return m_accent; }

    // At 600 dpi a look of 7.2 asks for a font of 0.864 points, which is 7.2 device pixels. The
    // painter's scale then turns those 7.2 units into 7.2 points on the page.
    QFont font(const Look& look) const {
        QFont font(documents::documentFontFamily());
        // The painter is scaled to points, so the size is given as if the device had 72 dpi.
        font.setPointSizeF(look.size * 72.0 / m_dpi);
        font.setBold(look.bold);
        // Before scaling, the font is a few pixels high; hinting would fit the letters to that
        // coarse grid, and the enlarged text would show uneven shapes and gaps.
        font.setHintingPreference(QFont::PreferNoHinting);
        // The text is shaped, so that each mark stands where the font's anchors put it (a tone
        // mark over a capital, an i without its dot under a mark), but neither kerned nor joined
        // into ligatures: each letter keeps its advance, as on the card made in the browser, and a
        // name such as "Kofi" stays four letters when the text is copied or read. A letter spacing
        // set at 100 per cent changes no advance and is what turns ligatures off in shaping.
        font.setKerning(false);
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
        return font;
    }

    // The height the text takes in width, at most its look's lines.
    qreal height(const QString& text, const Look& look, qreal width) const {
        // Uses the same layout as text(), so a box made with this height and the same width holds
        // the drawn lines exactly.
        return layOut(text, look, width).height;
    }

    // Draws the text in box, clipped to it, at most its look's lines; "\n" breaks a line.
    void text(const QRectF& box, const QString& text, const Look& look) {
        const Laid laid = layOut(text, look, box.width());
        qreal y = box.top();
        // A look without a vertical flag, such as Qt::AlignHCenter alone, starts at the top of the
        // box. Centred text taller than its box gets a negative offset, so it overhangs equally
        // above and below and the clip trims both ends.
        if (look.alignment & Qt::AlignVCenter)
            y += (box.height() - laid.height) / 2;
        else if (look.alignment & Qt::AlignBottom)
            y = box.bottom() - laid.height;
        // The clip and the pen set here last until the restore below, so they don't leak into the
        // next drawing. Intersecting keeps a clip that the caller has already set.
        m_painter.save();
        m_painter.setClipRect(box, Qt::IntersectClip);
        m_painter.setPen(look.colour);
        for (const auto& [layout, line] : laid.lines) {
            const QTextLine textLine = layout->lineAt(line);
            qreal x = box.left();
            // The layout's own alignment is left alone, as its lines are as wide as the box; the
            // natural width is that of the letters themselves, which is what has to be centred or
            // set flush right.
            if (look.alignment & Qt::AlignHCenter)
                x += (box.width() - textLine.naturalTextWidth()) / 2;
            else if (look.alignment & Qt::AlignRight)
                x = box.right() - textLine.naturalTextWidth();
            // QTextLine::draw adds the line's position within its layout to the given point.
            // Taking textLine.y() off cancels that, so y can run on through several paragraphs
            // although each layout counts from zero again.
            textLine.draw(&m_painter, QPointF(x, y - textLine.y()));
            y += textLine.height();
        }
        m_painter.restore();
    }

    // Draws the text whole in box: at its look when it fits there on one line; else in the largest
    // whole size, down to 5 points, at which its lines fit the box with 1.5 points above and below
    // (clear of the text of the rows beside it), centred where the line would stand.
    void wholeText(const QRectF& box, const QString& text, const Look& look) {
        // Stands for "no limit" on lines. Being other than 1, it also turns wrapping on, so the
        // first layout shows whether the text needs more than one line at its own size.
        constexpr int all = 1000;
        Look wrapped = look;
        wrapped.maxLines = all;
        if (layOut(text, wrapped, box.width()).lines.size() <= 1) {
            this->text(box, text, look);
            return;
        }
        // In drawLearner the box is 17.3 points high, so the wrapped lines get 20.3 points.
        const QRectF grown = box.adjusted(0, -1.5, 0, 1.5);
        // The search starts at the look's size rounded to a whole number, so 7.6 starts at 8. If
        // not even 5 fits, the loop ends with size at 4 while lines holds the count found at 5;
        // std::max below brings the size back to 5 to match it.
        int size = qRound(look.size);
        std::size_t lines = 1;
        for (; size >= 5; --size) {
            wrapped.size = size;
            const Laid laid = layOut(text, wrapped, box.width());
            lines = laid.lines.size();
            if (laid.height <= grown.height())
                break;
        }
        Look fitted = look;
        fitted.size = std::max(size, 5);
        // One letter measures the height of a line at the chosen size, since a single line is laid
        // out whatever the width is.
        const qreal lineHeight = layOut(QStringLiteral("X"), fitted, box.width()).height;
        fitted.maxLines = std::max(
            1, std::min(static_cast<int>(lines), static_cast<int>(grown.height() / lineHeight)));
        this->text(grown, text, fitted);
    }

    // The flat cap ends the stroke exactly at both points, so a rule drawn from edge to edge does
    // not stick out of its area. The pen stays set on the painter afterwards; text() and frame()
    // each set their own.
    void rule(const QPointF& from, const QPointF& to, qreal width, const QColor& colour) {
        m_painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        m_painter.drawLine(from, to);
    }

    // A stroke is centred on its path, so the rectangle is drawn in by half the width to keep the
    // whole line inside box: a width of 1.8 moves each side in by 0.9. The empty brush matters
    // because frames are drawn over finished content, which a fill would hide.
    void frame(const QRectF& box, qreal width, const QColor& colour) {
        m_painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }

private:
    // The result of one layout. A line is kept as its layout and its index, and the shared
    // pointers keep the layouts alive, because a QTextLine refers into its QTextLayout and cannot
    // be used without it. The height is the sum over the lines of all paragraphs.
    struct Laid {
        std::vector<std::shared_ptr<QTextLayout>> layouts;
        std::vector<std::pair<std::shared_ptr<QTextLayout>, int>> lines;
        qreal height = 0;
    };

    // A letter typed as its base and marks is set as the letter typed whole, so that a name
    // prints the same whichever way it was typed.
    Laid layOut(const QString& typed, const Look& look, qreal width) const {
        const QString text = typed.normalized(QString::NormalizationForm_C);
        Laid laid;
        QTextOption option;
        // With a single line the text is not broken at the width and runs on, to be cut by the
        // clip in text(). Otherwise it breaks between words, and within a word when the word alone
        // is wider than the box.
        option.setWrapMode(look.maxLines == 1 ? QTextOption::NoWrap
                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Each paragraph gets its own layout, since QTextLayout does not break a line at "\n" by
        // itself. The line limit counts across paragraphs: "SBA\n/30" gives two lines with
        // maxLines 2, but just "SBA" with 1.
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            if (static_cast<int>(laid.lines.size()) >= look.maxLines)
                break;
            // The device is passed so that the font resolves at the dpi that font() divided by; at
            // another dpi the letters would come out in the wrong size.
            auto layout = std::make_shared<QTextLayout>(paragraph, font(look), m_painter.device());
            layout->setTextOption(option);
            layout->beginLayout();
            qreal y = 0;
            // Lines have to be created between beginLayout and endLayout, and each one needs its
            // width before the next is created, as that decides where the next begins. The loop
            // ends when the paragraph is used up or the limit is reached.
            while (static_cast<int>(laid.lines.size()) < look.maxLines) {
                QTextLine line = layout->createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
                laid.height += line.height();
                laid.lines.emplace_back(layout, line.lineNumber());
            }
            layout->endLayout();
            laid.layouts.push_back(layout);
        }
        return laid;
    }

    QPainter& m_painter;
    qreal m_dpi;
    QColor m_primary;
    QColor m_accent;
};

// Three columns: the logo and the photo take 91 points each at the sides, and the school's lines
// share the 319.28 points left between them.
void drawHeader(CardPainter& card, const QRectF& area, const QJsonObject& school,
                const ReportCardSheet& sheet) {
    const QRectF inner = area.adjusted(7, 7, -7, -4);
    const QRectF left(inner.left(), inner.top(), 91, inner.height());
    const QRectF right(inner.right() - 91, inner.top(), 91, inner.height());
    const QRectF middle(left.right(), inner.top(), right.left() - left.right(), inner.height());

    if (!sheet.logo.isNull()) {
        // Fits the whole logo into 84 by 90 without distorting it: an image of 200 by 100 is drawn
        // 84 by 42, centred in its column.
        const QSizeF fitted = QSizeF(sheet.logo.size()).scaled(84, 90, Qt::KeepAspectRatio);
        const QRectF target(left.center().x() - fitted.width() / 2,
                            left.center().y() - fitted.height() / 2, fitted.width(),
                            fitted.height());
        card.painter().drawImage(target, sheet.logo);
    } else {
        const QRectF box(left.center().x() - 39, left.center().y() - 44, 78, 88);
        card.frame(box, 0.6, grey);
        card.text(box, QStringLiteral("SCHOOL\nLOGO"), {7, true, grey, Qt::AlignCenter, 2});
    }

    const QRectF photoFrame(right.right() - 78, right.center().y() - 46, 78, 92);
    if (!sheet.photo.isNull()) {
        // The photo covers its frame and what sticks out is cut off. A square photo becomes 92 by
        // 92 in the frame of 78 by 92, so the clip removes 7 points at the left and at the right.
        const QSizeF filled =
            QSizeF(sheet.photo.size()).scaled(photoFrame.size(), Qt::KeepAspectRatioByExpanding);
        card.painter().save();
        card.painter().setClipRect(photoFrame, Qt::IntersectClip);
        card.painter().drawImage(QRectF(photoFrame.center().x() - filled.width() / 2,
                                        photoFrame.center().y() - filled.height() / 2,
                                        filled.width(), filled.height()),
                                 sheet.photo);
        card.painter().restore();
    } else {
        card.text(photoFrame, QStringLiteral("PHOTO"), {7.2, true, grey, Qt::AlignCenter, 1});
    }
    // Comes after the photo and outside its clip, so that the border lies over the picture's edge.
    card.frame(photoFrame, 0.9, card.primary());

    struct Line {
        QString text;
        Look look;
    };
    std::vector<Line> lines{
        {QStringLiteral("GHANA EDUCATION SERVICE"), {8.6, true, Qt::black, Qt::AlignHCenter, 1}},
        {values::text(field(school, "name")).toUpper(),
         {16.2, true, Qt::black, Qt::AlignHCenter, 2}},
    };
    const QString motto = values::text(field(school, "motto"));
    const QString address = values::text(field(school, "address"));
    const QString email = values::text(field(school, "email"));
    // A motto, address or e-mail that reads "-" gets no line at all, and the remaining lines close
    // up and are centred together. The school's name is not tested and keeps its line.
    if (motto != QLatin1String("-"))
        lines.push_back({motto, {9.5, true, Qt::black, Qt::AlignHCenter, 1}});
    if (address != QLatin1String("-"))
        lines.push_back({address.toUpper(), {8.2, false, Qt::black, Qt::AlignHCenter, 2}});
    if (email != QLatin1String("-"))
        lines.push_back({email, {8.2, false, Qt::black, Qt::AlignHCenter, 1}});
    constexpr qreal gap = 3;
    // Starts one gap below zero because n lines have n - 1 gaps between them: heights of 10 and 20
    // give -3 + 13 + 23 = 33.
    qreal total = -gap;
    std::vector<qreal> heights;
    for (const Line& line : lines) {
        heights.push_back(card.height(line.text, line.look, middle.width()));
        total += heights.back() + gap;
    }
    // When the lines are taller than the column, they start at its top instead of above it, and
    // the line that crosses the bottom is cut there by the smaller box below.
    qreal y = middle.top() + std::max<qreal>(0, (middle.height() - total) / 2);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const QRectF box(middle.left(), y, middle.width(),
                         std::min(heights.at(index), middle.bottom() - y));
        card.text(box, lines.at(index).text, lines.at(index).look);
        y += heights.at(index) + gap;
    }
}

// The two lines are measured first and centred as one block between the rules. Each box is as high
// as its own text, so the looks need no vertical alignment.
void drawTitle(CardPainter& card, const QRectF& area) {
    card.rule(area.topLeft(), area.topRight(), 1.25, card.primary());
    card.rule(area.bottomLeft(), area.bottomRight(), 1.25, card.primary());
    const Look title{10.6, true, Qt::black, Qt::AlignHCenter, 1};
    const Look rule{7, false, Qt::black, Qt::AlignHCenter, 1};
    const QString first = QStringLiteral("LEARNER'S ACADEMIC REPORT");
    const QString second = QStringLiteral("SBA /30 + Exams /70 = Total /100");
    const qreal firstHeight = card.height(first, title, area.width());
    const qreal secondHeight = card.height(second, rule, area.width());
    const qreal top = area.top() + (area.height() - firstHeight - secondHeight) / 2;
    card.text(QRectF(area.left(), top, area.width(), firstHeight), first, title);
    card.text(QRectF(area.left(), top + firstHeight, area.width(), secondHeight), second, rule);
}

struct LabelledValue {
    QString label;
    QString value;
    bool emphasised = false;
};

// Two columns of rows 17.3 points high. The left one has six rows, which take 103.8 of the 105
// points inside the padding, so a seventh row needs a larger learnerHeight.
void drawLearner(CardPainter& card, const QRectF& area, const QJsonObject& report) {
    const QJsonObject student = part(report, "student");
    const QJsonObject context = part(report, "report_context");
    const QJsonObject term = part(report, "term");
    const QJsonValue year = field(term, "academic_years");
    const std::vector<LabelledValue> left{
        {QStringLiteral("NAME OF LEARNER:"), values::text(field(student, "full_name"))},
        {QStringLiteral("CLASS:"), values::text(field(part(report, "class"), "name"))},
        {QStringLiteral("GENDER:"), values::text(field(student, "gender")).toUpper()},
        {QStringLiteral("VACATION DATE:"), values::date(field(context, "vacation_date"))},
        {QStringLiteral("RE-OPENING DATE:"), values::date(field(context, "reopening_date"))},
        {QStringLiteral("POSITION IN CLASS:"),
         values::position(field(context, "position_in_class")), true},
    };
    const std::vector<LabelledValue> right{
        {QStringLiteral("NO. ON ROLL:"), values::text(field(context, "no_on_roll"))},
        {QStringLiteral("ACADEMIC YEAR:"),
         values::text(year.isObject() ? field(year.toObject(), "name") : QJsonValue())},
        {QStringLiteral("TOTAL SCORE:"), values::score(field(context, "total_score")), true},
        {QStringLiteral("AVERAGE SCORE:"), values::score(field(context, "average_score"))},
        {QStringLiteral("TERM:"), values::text(field(term, "name"))},
    };
    const QRectF inner = area.adjusted(5, 6, -5, -4);
    // With 15 points between them the columns are 245.14 wide each, which leaves 134.14 for a
    // value after its label of 111.
    const qreal columnWidth = (inner.width() - 15) / 2;
    const auto column = [&](const std::vector<LabelledValue>& rows, qreal x) {
        qreal y = inner.top();
        for (const LabelledValue& row : rows) {
            card.text(QRectF(x, y, 111, 17.3), row.label, {7.35, true});
            const Look value = row.emphasised ? Look{7.6, true, card.accent()} : Look{7.6};
            // Values go through wholeText, so a long name shrinks and wraps within its row,
            // whereas the fixed labels stay on one line.
            card.wholeText(QRectF(x + 111, y, columnWidth - 111, 17.3), row.value, value);
            y += 17.3;
        }
    };
    column(left, inner.left());
    column(right, inner.left() + columnWidth + 15);
}

// The widths of columns: fixed ones as given, flexible ones (negative shares) sharing the rest.
std::vector<qreal> columnWidths(const std::vector<qreal>& given, qreal total) {
    qreal fixed = 0;
    qreal shares = 0;
    // Adds each width to one of two sums, by its sign. A share divides by shares further down only
    // if some width is negative, and then shares is above zero, so a list of fixed widths never
    // divides by zero.
    for (const qreal width : given)
        (width >= 0 ? fixed : shares) += std::abs(width);
    std::vector<qreal> widths;
    for (const qreal width : given)
        widths.push_back(width >= 0 ? width : (total - fixed) * -width / shares);
    return widths;
}

// Entries that are not objects are dropped here, before anything is counted. The table's height
// and its drawn rows both come from this array and so always agree.
QJsonArray subjectRows(const QJsonObject& report) {
    QJsonArray rows;
    for (const QJsonValue& row : report.value(QStringLiteral("subjects")).toArray()) {
        if (row.isObject())
            rows.append(row);
    }
    return rows;
}

// The area must be exactly as high as the header row plus one row per subject, as paintReportCard
// computes it, because the column rules run down to its bottom.
void drawSubjects(CardPainter& card, const QRectF& area, const QJsonArray& subjects) {
    // The fixed columns take 231 of the 515.28 points. The other 284.28 are split 3.35 to 2.55,
    // which gives about 161.4 for the subject and 122.9 for the remarks.
    const std::vector<qreal> widths =
        columnWidths({-3.35, 45, 45, 48, 40, 53, -2.55}, area.width());
    const QStringList headers{QStringLiteral("SUBJECT"),    QStringLiteral("SBA\n/30"),
                              QStringLiteral("EXAMS\n/70"), QStringLiteral("TOTAL\n/100"),
                              QStringLiteral("GRADE"),      QStringLiteral("POSITION"),
                              QStringLiteral("REMARKS")};
    constexpr qreal padding = 3;
    // Draws one row of cells. cells and looks need an entry for each of the seven widths, in the
    // same order, since all three are read by the column's index.
    const auto row = [&](qreal top, qreal height, const QStringList& cells,
                         const std::vector<Look>& looks) {
        qreal x = area.left();
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const QRectF cell(x, top, widths.at(column), height);
            card.text(cell.adjusted(padding, 1, -padding, -1), cells.at(column), looks.at(column));
            x += widths.at(column);
        }
    };
    const Look header{7.5, true, Qt::black, Qt::AlignCenter, 2};
    row(area.top(), tableHeaderHeight, headers, std::vector<Look>(widths.size(), header));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const std::vector<Look> body{
        {7.15, true, Qt::black, left, 2},
        {7.1, false, Qt::black, Qt::AlignCenter, 2},
        {7.1, false, Qt::black, Qt::AlignCenter, 2},
        {7.2, true, card.primary(), Qt::AlignCenter, 2},
        {7.2, true, Qt::black, Qt::AlignCenter, 2},
        {7.1, true, card.accent(), Qt::AlignCenter, 2},
        {7.1, false, Qt::black, left, 2},
    };
    qreal top = area.top() + tableHeaderHeight;
    for (const QJsonValue& value : subjects) {
        const QJsonObject subject = value.toObject();
        const QJsonValue embedded = field(subject, "subject");
        const QString name =
            values::text(embedded.isObject() ? field(embedded.toObject(), "name") : QJsonValue());
        const QJsonValue grade = field(subject, "grade");
        row(top, tableRowHeight,
            {name.toUpper(), values::score(field(subject, "internal_score")),
             values::score(field(subject, "exam_score")),
             values::score(field(subject, "total_score")),
             grade.isNull() || grade.isUndefined() ? QStringLiteral("-") : values::text(grade),
             values::position(field(subject, "position")), values::text(field(subject, "remark"))},
            body);
        top += tableRowHeight;
    }
    // The grid around and between every cell; the card's frame is its left and right edge.
    for (qsizetype line = -1; line <= subjects.size(); ++line) {
        const qreal y =
            line < 0 ? area.top() : area.top() + tableHeaderHeight + line * tableRowHeight;
        card.rule(QPointF(area.left(), y), QPointF(area.right(), y), 1.2, card.primary());
    }
    qreal x = area.left();
    for (std::size_t column = 0; column + 1 < widths.size(); ++column) {
        x += widths.at(column);
        card.rule(QPointF(x, area.top()), QPointF(x, area.bottom()), 1.2, card.primary());
    }
}

// The rows fill the padded area exactly: four rows of 17, then 3, a remark of 17, 2, another of
// 17, 4 and the signature's 17 make 128, which is bottomHeight less the 11 points of padding.
// Another row needs a larger bottomHeight.
void drawBottom(CardPainter& card, const QRectF& area, const QJsonObject& report,
                const ReportCardStyle& style) {
    const QJsonObject attendance = part(report, "attendance");
    const QJsonObject details = part(report, "details");
    const QRectF inner = area.adjusted(6, 6, -6, -5);
    // The labels take 66 and 64 points of the 503.28, and the values share the remaining 373.28 as
    // about 190.8 and 182.5.
    const std::vector<qreal> widths = columnWidths({66, -1.38, 64, -1.32}, inner.width());
    struct Pair {
        const char* label;
        QJsonValue value;
        bool shown;
    };
    // Each row holds exactly two pairs, so the last one is filled up with a pair that is never
    // shown.
    const std::vector<std::array<Pair, 2>> rows{
        {{{"ATTENDANCE:", field(attendance, "present_days"), style.showAttendance},
          {"OUT OF", field(attendance, "school_days"), style.showAttendance}}},
        {{{"CONDUCT:", field(details, "conduct"), style.showConduct},
          {"ATTITUDE:", field(details, "attitude"), style.showAttitude}}},
        {{{"INTEREST:", field(details, "interest"), style.showInterest},
          {"ARREARS TO PAY:", field(details, "arrears"), style.showArrears}}},
        {{{"PROMOTED TO:", field(details, "promoted_to"), style.showPromotion},
          {"", QJsonValue(), false}}},
    };
    const Look label{7.05, true};
    const Look value{7.1};
    qreal y = inner.top();
    for (const auto& pairs : rows) {
        qreal x = inner.left();
        for (std::size_t index = 0; index < pairs.size(); ++index) {
            const Pair& pair = pairs.at(index);
            // A hidden field keeps its cells, empty, so the rows never move.
            if (pair.shown) {
                card.text(QRectF(x, y, widths.at(2 * index), 17), QString::fromLatin1(pair.label),
                          label);
                card.text(QRectF(x + widths.at(2 * index), y, widths.at(2 * index + 1), 17),
                          values::text(pair.value), value);
            }
            x += widths.at(2 * index) + widths.at(2 * index + 1);
        }
        y += 17;
    }
    // Both remarks are drawn whatever the style says, as no switch is tested for them.
    const auto remark = [&](qreal top, const QString& text, const QJsonValue& remarkValue) {
        card.text(QRectF(inner.left(), top, 108, 17), text, label);
        card.text(QRectF(inner.left() + 108, top, inner.width() - 108, 17),
                  values::text(remarkValue), value);
    };
    y += 3;
    remark(y, QStringLiteral("CLASS TEACHER'S REMARKS:"), field(details, "class_teacher_remarks"));
    y += 17 + 2;
    remark(y, QStringLiteral("HEADTEACHER'S REMARKS:"), field(details, "headteacher_remarks"));
    y += 17 + 4;
    const Look sign{7.1, true, Qt::black, Qt::AlignLeft | Qt::AlignBottom, 1};
    const QString signLabel = QStringLiteral("HEADTEACHER'S SIGN:");
    const QRectF signBox(inner.left(), y, 100, 17);
    card.text(signBox, signLabel, sign);
    // Measured with the font and device that text() draws with, so the rule starts 10 points after
    // the label's real end.
    const qreal labelWidth =
        QFontMetricsF(card.font(sign), card.painter().device()).horizontalAdvance(signLabel);
    const qreal ruleLeft = inner.left() + labelWidth + 10;
    card.rule(QPointF(ruleLeft, signBox.bottom() - 2),
              QPointF(ruleLeft + 112, signBox.bottom() - 2), 0.8, card.primary());
}

} // namespace

void paintReportCard(QPainter& painter, const ReportCardSheet& sheet) {
    const QJsonObject& report = sheet.report;
    const QJsonObject school = part(report, "school");
    const ReportCardStyle style = ReportCardStyle::fromJson(field(school, "report_preferences"));
    const QJsonArray subjects = subjectRows(report);
    // With nine subjects the table is 286 high and the card 701, which fits the 733.89 points of
    // room at full size. Eleven subjects make it 755, so the scale drops to about 0.972.
    const qreal tableHeight = tableHeaderHeight + tableRowHeight * subjects.size();
    const qreal cardHeight =
        headerHeight + titleHeight + learnerHeight + tableHeight + bottomHeight;
    const qreal room = reportCardPage.height() - 2 * topPadding;
    const qreal scale = std::min<qreal>(1, room / cardHeight);

    // Saving and restoring puts the painter's transform back, so the same painter can draw the
    // next page from an unscaled origin.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each direction is scaled by its own dpi, so that a point keeps its true length on a device
    // whose two resolutions differ.
    const qreal pointsToDevice = painter.device()->logicalDpiX() / 72.0;
    painter.scale(pointsToDevice, painter.device()->logicalDpiY() / 72.0);
    // Moves in page points, so it has to come before the card's own scale. The second term centres
    // a shrunk card: at 0.972 it is about 14.4 points narrower and shifts right by 7.2.
    painter.translate(sidePadding + (cardWidth - cardWidth * scale) / 2, topPadding);
    painter.scale(scale, scale);

    CardPainter card(painter, style);
    qreal top = 0;
    // Hands out the bands from the top down, so the order of the calls below is the order on the
    // card. Their heights must be those summed in cardHeight, or the frame would not end where the
    // last band does.
    const auto next = [&](qreal height) {
        const QRectF area(0, top, cardWidth, height);
        top += height;
        return area;
    };
    drawHeader(card, next(headerHeight), school, sheet);
    drawTitle(card, next(titleHeight));
    drawLearner(card, next(learnerHeight), report);
    drawSubjects(card, next(tableHeight), subjects);
    drawBottom(card, next(bottomHeight), report, style);
    // Drawn last, so that the frame covers the ends of the rules that run to the card's edges.
    card.frame(QRectF(0, 0, cardWidth, cardHeight), 1.8, card.primary());
    painter.restore();
}

} // namespace velmora::app::reports
