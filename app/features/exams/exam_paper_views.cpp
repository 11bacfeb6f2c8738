/*
 * Turns paper, section and question rows into the widgets of the library and detail cards. Small
 * helpers make the boxes, buttons and rows, and the functions after the unnamed namespace assemble
 * them into whole cards. In the detail card, the paper's status and the user's role decide which
 * controls exist, while the lock only greys them out. Presses go straight to the callbacks passed
 * in, and nothing here changes a row. The cards are returned without a parent, so the caller must
 * place them.
 */
#include "app/features/exams/exam_paper_views.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/exam_paper_rules.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/selectable_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app::exam_views {

using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// A tile the user picks with a click, Enter or Space.

QVBoxLayout* column(QWidget* owner, int spacing, const QMargins& margins = {}) {
    // Constructing the layout with owner installs it there, so owner must not have a layout yet.
    // Without the explicit margins, the style's default ones would apply.
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// The margins lie between the frame's edge and the content. Adding content to the layout also
// makes it a child of the box, which then owns it.
QWidget* boxed(Surface surface, QWidget* content, const QMargins& margins) {
    auto* box = new QFrame;
    theme::setSurface(box, surface);
    column(box, 0, margins)->addWidget(content);
    return box;
}

QLabel* documentIcon(int size, int box) {
    return theme::iconLabel(QStringLiteral("description"), theme::toneColour(Tone::Accent), size,
                            box);
}

// The period is a row nested in the paper; the subject, class and term names are read from it in
// turn.
QJsonObject periodOf(const QJsonObject& paper) {
    return rowOf(paper, QStringLiteral("assessment_periods"));
}

// The present parts of a paper's line; a missing part leaves no separator behind.
QString joined(const QStringList& parts) {
    return joinPresent(parts, QStringLiteral(" · "));
}

// The button shows no text, so the tooltip doubles as the name that screen readers announce.
QToolButton* iconButton(const QString& iconName, const QString& toolTip, Tone tone,
                        const std::function<void()>& onClick, bool enabled) {
    auto* button = new QToolButton;
    button->setIcon(theme::icon(iconName, theme::toneColour(tone)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setEnabled(enabled);
    // The lambda keeps its own copy of onClick, so the caller's may go out of scope, and it drops
    // the checked flag that clicked carries. The callback must be set: calling an empty
    // std::function throws.
    QObject::connect(button, &QToolButton::clicked, button, [onClick] { onClick(); });
    return button;
}

// The text counterpart of iconButton, with the same rules: the callback is copied and must be set,
// and enabled is fixed when the button is made.
QPushButton* actionButton(const QString& text, theme::ButtonStyle style,
                          const std::function<void()>& onClick, bool enabled) {
    QPushButton* button = theme::button(text, style);
    button->setEnabled(enabled);
    QObject::connect(button, &QPushButton::clicked, button, [onClick] { onClick(); });
    return button;
}

QWidget* paperTile(const QJsonObject& paper, bool selected, bool wasSelected,
                   const std::function<void(const QJsonObject&)>& onSelect) {
    // The paper is captured by value, so a pick hands over the row as it was when the tile was
    // drawn, even if the page's list has been replaced since.
    auto* tile = new SelectableTile([onSelect, paper] { onSelect(paper); }, selected, wasSelected);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(documentIcon(22, 28), 0, Qt::AlignTop);

    const QJsonObject period = periodOf(paper);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        theme::label(textOf(paper.value(QStringLiteral("title"))), TextRole::BodyStrong));
    // Subject and class are held to one line, so long names do not make the tile taller.
    auto* scope = new ClampedLabel(joined({displayNameOf(period.value(QStringLiteral("subjects"))),
                                           displayNameOf(period.value(QStringLiteral("classes")))}),
                                   1);
    theme::setTextRole(scope, TextRole::BodySmall);
    texts->addWidget(scope);
    texts->addWidget(theme::label(joined({displayNameOf(period.value(QStringLiteral("terms"))),
                                          textOf(paper.value(QStringLiteral("paper_code")))}),
                                  TextRole::Caption, Tone::Secondary));
    // The texts take all spare width, which keeps the icon at the left edge and the status chip at
    // the right.
    row->addLayout(texts, 1);

    QLabel* chip = theme::label(textOf(paper.value(QStringLiteral("status"))).toUpper(),
                                TextRole::Overline, Tone::Accent, false);
    chip->setContentsMargins(8, 3, 8, 3);
    theme::setSurface(chip, Surface::AccentBox);
    row->addWidget(chip, 0, Qt::AlignTop);
    return tile;
}

// Draws one figure as a small caption above a large value. The value arrives as finished text, so
// formatting is up to the caller.
QWidget* metric(const QString& label, const QString& value) {
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 4);
    layout->addWidget(theme::label(label, TextRole::Caption, Tone::Secondary));
    layout->addWidget(theme::label(value, TextRole::Headline, Tone::Normal, false));
    return boxed(Surface::Tile, content, QMargins(14, 10, 14, 10));
}

// Print / PDF is present in every state. An administrator also gets Publish and Delete on a draft,
// Publish on a paper in review, and Reopen and Archive on a published one. Anyone else gets Submit
// for review on a draft. All other combinations leave Print / PDF alone.
QWidget* titleRow(const PaperDetail& detail, const PaperDetailActions& actions) {
    const QJsonObject& paper = detail.paper;
    const QString status = exams::exam_rules::statusOf(paper);
    // The lock disables the buttons rather than removing them, so the row keeps its shape while a
    // change runs.
    const bool open = !detail.locked;

    // The actions stand beside the title and code, or under them in a narrow card.
    auto* row = new ResponsiveRow(breakpoint::row(520), 8);
    auto* textsBox = new QWidget;
    QVBoxLayout* texts = column(textsBox, 4);
    texts->addWidget(theme::label(textOf(paper.value(QStringLiteral("title"))), TextRole::Title));
    // A paper without a code starts this line with its marks, for example "70 marks · 90 min",
    // because joined drops the empty part together with its separator.
    texts->addWidget(theme::label(
        joined({textOf(paper.value(QStringLiteral("paper_code"))),
                exams::exam_rules::markFigure(exams::exam_rules::declaredTotal(paper)) +
                    QStringLiteral(" marks"),
                textOf(paper.value(QStringLiteral("duration_minutes"))) + QStringLiteral(" min")}),
        TextRole::BodySmall, Tone::Secondary));
    row->addPart(textsBox, 1);
    auto* actionsBox = new QWidget;
    auto* layout = new QHBoxLayout(actionsBox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    row->addPart(actionsBox, 0, Qt::AlignTop | Qt::AlignLeft);

    using theme::ButtonStyle;
    // Besides the lock, printing needs at least one question on the paper.
    QPushButton* print = actionButton(QStringLiteral("Print / PDF"), ButtonStyle::Outlined,
                                      actions.print, open && !detail.questions.isEmpty());
    print->setIcon(theme::icon(QStringLiteral("print"), theme::toneColour(Tone::Accent)));
    layout->addWidget(print, 0, Qt::AlignTop);
    const bool draft = status == QLatin1String("draft");
    // Publishing is offered from both draft and review, so an administrator can publish a draft
    // that was never submitted.
    if (detail.admin && (draft || status == QLatin1String("review")))
        layout->addWidget(
            actionButton(QStringLiteral("Publish"), ButtonStyle::Filled, actions.publish, open), 0,
            Qt::AlignTop);
    if (!detail.admin && draft)
        layout->addWidget(actionButton(QStringLiteral("Submit for review"), ButtonStyle::Filled,
                                       actions.submit, open),
                          0, Qt::AlignTop);
    if (detail.admin && status == QLatin1String("published")) {
        layout->addWidget(
            actionButton(QStringLiteral("Reopen"), ButtonStyle::Outlined, actions.reopen, open), 0,
            Qt::AlignTop);
        layout->addWidget(
            actionButton(QStringLiteral("Archive"), ButtonStyle::Outlined, actions.archive, open),
            0, Qt::AlignTop);
    }
    // Deletion is limited to drafts; a paper in review or published shows no such button.
    if (detail.admin && draft)
        layout->addWidget(iconButton(QStringLiteral("delete_outline"),
                                     QStringLiteral("Delete draft"), Tone::Danger,
                                     actions.deleteDraft, open),
                          0, Qt::AlignTop);
    return row;
}

// Compares what the questions add up to with what the paper declares. Both figures come from the
// shared exam rules, and the tiles show the same two values that the comparison uses.
QWidget* figures(const PaperDetail& detail) {
    const double declared = exams::exam_rules::declaredTotal(detail.paper);
    const double marks = exams::exam_rules::questionMarks(detail.questions);
    auto* box = new QWidget;
    QVBoxLayout* layout = column(box, 10);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // Equal stretch factors give the three tiles the same share of the width.
    tiles->addWidget(metric(QStringLiteral("Questions"), QString::number(detail.questions.size())),
                     1);
    tiles->addWidget(metric(QStringLiteral("Question marks"), exams::exam_rules::markFigure(marks)),
                     1);
    tiles->addWidget(
        metric(QStringLiteral("Declared marks"), exams::exam_rules::markFigure(declared)), 1);
    layout->addLayout(tiles);
    // Question marks of 65 against a declared 70 bring up the warning, and so would 75. It is only
    // a message: titleRow sets up Publish from role, status and lock, without this comparison.
    if (marks != declared)
        layout->addWidget(theme::label(
            QStringLiteral("Paper is not balanced yet: question marks must equal the declared "
                           "total before publishing."),
            TextRole::BodyStrong, Tone::Warning));
    return box;
}

// editable decides whether the remove button exists at all, open whether it can be pressed. A
// paper closed for editing therefore shows plain rows, and a locked one shows greyed buttons.
QWidget* questionRow(const QJsonObject& question, bool editable, bool open,
                     const PaperDetailActions& actions) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    QLabel* number = theme::label(textOf(question.value(QStringLiteral("sequence_no"))),
                                  TextRole::Caption, Tone::Accent, false);
    number->setAlignment(Qt::AlignCenter);
    // A fixed square keeps the question texts aligned whether the number has one digit or two.
    number->setFixedSize(28, 28);
    theme::setSurface(number, Surface::AccentBox);
    layout->addWidget(number, 0, Qt::AlignTop);
    layout->addWidget(
        theme::label(textOf(question.value(QStringLiteral("question_text"))), TextRole::Subtitle),
        1);
    layout->addWidget(
        theme::label(exams::exam_rules::marksLabel(question.value(QStringLiteral("marks"))),
                     TextRole::BodySmall, Tone::Secondary, false),
        0, Qt::AlignTop);
    // The lambda copies both actions and question, since the references passed in may be gone by
    // the time the button is pressed.
    if (editable)
        layout->addWidget(iconButton(
                              QStringLiteral("remove_circle_outline"),
                              QStringLiteral("Remove question"), Tone::Danger,
                              [actions, question] { actions.removeQuestion(question); }, open),
                          0, Qt::AlignTop);
    return row;
}

// Receives the questions of the whole paper and picks out its own, so the caller need not group
// them first.
QWidget* sectionCard(const QJsonObject& section, const QJsonArray& questions, bool editable,
                     bool open, const PaperDetailActions& actions) {
    // Both ids go through textOf, so they are compared as text.
    const QString id = textOf(section.value(QStringLiteral("id")));
    QList<QJsonObject> own;
    // The questions keep the order they have in the paper's list. One whose section_id matches no
    // section appears on none of the cards, though figures still counts it.
    for (const QJsonValue& question : questions) {
        if (textOf(question.toObject().value(QStringLiteral("section_id"))) == id)
            own.append(question.toObject());
    }
    auto* content = new QWidget;
    QVBoxLayout* layout = column(content, 6);
    auto* heading = new QHBoxLayout;
    // Number and title form one heading, such as "2. Essay questions".
    heading->addWidget(theme::label(textOf(section.value(QStringLiteral("sequence_no"))) +
                                        QStringLiteral(". ") +
                                        textOf(section.value(QStringLiteral("title"))),
                                    TextRole::BodyStrong),
                       1);
    heading->addWidget(theme::label(QString::number(own.size()) + QStringLiteral(" questions"),
                                    TextRole::Caption, Tone::Secondary, false),
                       0, Qt::AlignTop);
    layout->addLayout(heading);
    const QString instructions = textOf(section.value(QStringLiteral("instructions")));
    // Instructions made only of spaces count as empty and add no label. Trimming is just for this
    // test; the text is shown as stored.
    if (!instructions.trimmed().isEmpty())
        layout->addWidget(theme::label(instructions, TextRole::BodySmall, Tone::Secondary));
    for (const QJsonObject& question : own)
        layout->addWidget(questionRow(question, editable, open, actions));
    return boxed(Surface::Tile, content, QMargins(14, 12, 14, 12));
}

// Pressing the button hands the complete bank row to addFromBank, not just its id. There is no
// editable flag here because addSectionsBlock draws these rows only for a paper that can be
// edited.
QWidget* bankRow(const QJsonObject& row, bool open, const PaperDetailActions& actions) {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A long question is cut after three lines so that one entry cannot fill the list; the full
    // text stays in the row that is passed on.
    auto* text = new ClampedLabel(textOf(row.value(QStringLiteral("question_text"))), 3);
    theme::setTextRole(text, TextRole::Body);
    texts->addWidget(text);
    texts->addWidget(theme::label(
        textOf(row.value(QStringLiteral("question_type"))) + QStringLiteral(" · ") +
            exams::exam_rules::markFigure(row.value(QStringLiteral("marks"))) +
            QStringLiteral(" marks · ") + textOf(row.value(QStringLiteral("difficulty"))),
        TextRole::Caption, Tone::Secondary));
    layout->addLayout(texts, 1);
    layout->addWidget(iconButton(
                          QStringLiteral("add_circle_outline"), QStringLiteral("Add to paper"),
                          Tone::Accent, [actions, row] { actions.addFromBank(row); }, open),
                      0, Qt::AlignVCenter);
    return boxed(Surface::Tile, content, QMargins(14, 10, 10, 10));
}

// Lays out the editing buttons, the sections and then the question bank. editable depends on the
// paper and controls what is drawn; open depends on a running change and controls what can be
// pressed.
void addSectionsBlock(QVBoxLayout* layout, const PaperDetail& detail,
                      const PaperDetailActions& actions) {
    const bool editable = exams::exam_rules::isOpenForEditing(detail.paper);
    const bool open = !detail.locked;
    using theme::ButtonStyle;
    if (editable) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        // Questions belong to a section, so until one exists the only button offered is the one
        // that creates it. It calls the same addSection as the later "Add section".
        if (detail.sections.isEmpty()) {
            buttons->addWidget(actionButton(QStringLiteral("Create first section"),
                                            ButtonStyle::Filled, actions.addSection, open));
        } else {
            buttons->addWidget(actionButton(QStringLiteral("Add manual question"),
                                            ButtonStyle::Filled, actions.addQuestion, open));
            buttons->addWidget(actionButton(QStringLiteral("Add section"), ButtonStyle::Outlined,
                                            actions.addSection, open));
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
    }
    layout->addWidget(theme::label(QStringLiteral("Sections & questions"), TextRole::Heading));
    if (detail.sections.isEmpty())
        layout->addWidget(theme::label(
            QStringLiteral("No sections yet. Create a section before adding questions."),
            TextRole::Body, Tone::Secondary));
    for (const QJsonValue& section : detail.sections)
        layout->addWidget(
            sectionCard(section.toObject(), detail.questions, editable, open, actions));

    // The bank is left out, heading included, when the paper is closed for editing or there is
    // nothing to offer.
    if (!editable || detail.bank.isEmpty())
        return;
    layout->addSpacing(6);
    layout->addWidget(theme::label(QStringLiteral("Approved Question Bank"), TextRole::Heading));
    // A bank of 20 shows its first 8 rows and a bank of 3 shows all 3. The type is spelled out for
    // std::min because the size is a qsizetype and the limit an int.
    for (qsizetype i = 0; i < std::min<qsizetype>(detail.bank.size(), kBankShown); ++i)
        layout->addWidget(bankRow(detail.bank.at(i).toObject(), open, actions));
}

} // namespace

// Each tile learns whether it is selected now and whether it was in the library shown before. When
// the selection moves from one paper to another, the new one gets true and false, the old one
// false and true, and the rest false twice.
QWidget* paperLibrary(const QJsonArray& papers, const QString& selectedId,
                      const QString& shownSelectedId,
                      const std::function<void(const QJsonObject&)>& onSelect) {
    auto* card = new QWidget;
    QVBoxLayout* layout = column(card, 10);
    layout->addWidget(theme::label(QStringLiteral("Paper library"), TextRole::Heading));
    if (papers.isEmpty())
        layout->addWidget(theme::label(QStringLiteral("No examination papers yet."), TextRole::Body,
                                       Tone::Secondary));
    for (const QJsonValue& value : papers) {
        const QJsonObject paper = value.toObject();
        const QString id = textOf(paper.value(QStringLiteral("id")));
        // An empty id means that nothing is selected. Without the emptiness checks, a paper whose
        // own id is empty would match it and be marked.
        layout->addWidget(paperTile(paper, !selectedId.isEmpty() && id == selectedId,
                                    !shownSelectedId.isEmpty() && id == shownSelectedId, onSelect));
    }
    // Takes up the leftover height, so a short list stays at the top of the card instead of
    // spreading out.
    layout->addStretch(1);
    return card;
}

// Takes no arguments because it depends on no paper; the caller shows it in place of paperDetail.
QWidget* noPaperSelected() {
    auto* card = new QWidget;
    QVBoxLayout* layout = column(card, 8, QMargins(0, 24, 0, 24));
    layout->addWidget(documentIcon(40, 48), 0, Qt::AlignHCenter);
    QLabel* title = theme::label(QStringLiteral("Select an examination paper"), TextRole::Subtitle);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    QLabel* hint =
        theme::label(QStringLiteral("Manage sections, questions and publication from here."),
                     TextRole::BodySmall, Tone::Secondary);
    hint->setAlignment(Qt::AlignHCenter);
    layout->addWidget(hint);
    return card;
}

// Stacks the title row, instructions, figures and sections from top to bottom. Both arguments are
// needed only during the call, since the buttons keep copies of the callbacks and rows they use.
QWidget* paperDetail(const PaperDetail& detail, const PaperDetailActions& actions) {
    auto* card = new QWidget;
    QVBoxLayout* layout = column(card, 14);
    layout->addWidget(titleRow(detail, actions));
    QLabel* instructions =
        theme::label(textOf(detail.paper.value(QStringLiteral("instructions"))), TextRole::Body);
    layout->addWidget(boxed(Surface::AccentBox, instructions, QMargins(14, 12, 14, 12)));
    layout->addWidget(figures(detail));
    addSectionsBlock(layout, detail, actions);
    // Keeps the blocks together at the top when the card is taller than its content.
    layout->addStretch(1);
    return card;
}

} // namespace velmora::app::exam_views
