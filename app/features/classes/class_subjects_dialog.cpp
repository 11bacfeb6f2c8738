/*
 * Builds a list of subject checkboxes for one class and stores each click through the classes
 * service. The constructor turns the class's link rows into two records, the link id of each
 * subject and the set of ticked subjects, and refresh() draws the boxes from that set. A click
 * runs tick() or untick(), which await the service and change the set once it has answered. Both
 * can outlast the dialog, so they test a QPointer after waiting before they touch a member.
 */
#include "app/features/classes/class_subjects_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/school/classes_service.h"
#include "app/core/school/school_rows.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/snack_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Prefers the id inside the embedded `subjects` object and falls back to the row's own
// `subject_id` when that is empty. The constructor and tick() both key links by this result, so it
// has to match the ids the boxes are stored under.
QString linkSubjectId(const QJsonObject& link) {
    const QString embedded = school::school_rows::text(
        link.value(QStringLiteral("subjects")).toObject(), QStringLiteral("id"));
    return embedded.isEmpty() ? school::school_rows::text(link, QStringLiteral("subject_id"))
                              : embedded;
}

} // namespace

ClassSubjectsDialog::ClassSubjectsDialog(QWidget* parent, const QString& classId,
                                         const QString& className, const QJsonArray& subjects,
                                         const QJsonArray& links)
    : DialogBase(parent, QStringLiteral("Subjects · ") +
                             (className.isEmpty() ? QStringLiteral("Class") : className))
    , m_classId(classId) {
    setPanelMaxWidth(520);
    for (const QJsonValue& value : links) {
        const QJsonObject link = value.toObject();
        const QString subjectId = linkSubjectId(link);
        // Inactive links are recorded too. With two rows for one subject the later row's id
        // replaces the earlier one.
        m_linkIds.insert(subjectId, school::school_rows::text(link, QStringLiteral("id")));
        const bool embeddedId = link.value(QStringLiteral("subjects"))
                                    .toObject()
                                    .value(QStringLiteral("id"))
                                    .isString();
        // A tick needs an active link whose embedded subject has a string id; a row with just
        // `subject_id` gets a link id but no tick.
        if (school::school_rows::isActive(link) && embeddedId)
            m_ticked.insert(subjectId);
    }

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(QStringLiteral("Choose the subjects taught in this class."),
                                   theme::TextRole::Body, theme::Tone::Secondary));
    if (subjects.isEmpty()) {
        layout->addWidget(theme::label(
            QStringLiteral("No school subjects are available. Use “Set up Basic 2–9” first or add "
                           "subjects from the Subject Catalogue.")));
    } else {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 8, 0);
        rows->setSpacing(6);
        for (const QJsonValue& value : subjects) {
            const QJsonObject subject = value.toObject();
            const QString id = school::school_rows::text(subject, QStringLiteral("id"));
            auto* box = checkBox(subject.value(QStringLiteral("name")).toString());
            rows->addWidget(box, 0, Qt::AlignLeft);
            rows->addWidget(theme::label(subject.value(QStringLiteral("code")).toString() +
                                             QStringLiteral(" · ") +
                                             subject.value(QStringLiteral("phase")).toString(),
                                         theme::TextRole::Caption, theme::Tone::Secondary));
            m_boxes.insert(id, box);
            // Qt has already flipped the box when clicked arrives, and setChecked() does not emit
            // clicked, so refresh() can put the box back without starting another write.
            connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
                refresh(); // the box shows the stored state until its write is done
                if (checked)
                    tick(id);
                else
                    untick(id);
            });
        }
        rows->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(list);
        // Asks for 52 pixels a subject up to 360: 3 subjects give 156, while 7 would give 364 and
        // are held at 360.
        scroll->setMinimumHeight(std::min(360, static_cast<int>(subjects.size()) * 52));
        layout->addWidget(scroll);
    }
    setContent(content);
    addAction(QStringLiteral("Done"), true);
    refresh();
}

void ClassSubjectsDialog::refresh() {
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(m_ticked.contains(it.key()));
    }
}

// The id is taken by value because the coroutine's frame must keep it across the waits, after the
// click handler has returned.
QCoro::Task<void> ClassSubjectsDialog::tick(QString subjectId) {
    QPointer<ClassSubjectsDialog> self(this);
    const QString classId = m_classId;
    try {
        school::ClassesService service;
        co_await service.addSubjectToClass(classId, subjectId);
        // The write returns no row: the link's id comes from reading the class's links again,
        // so that unticking it later sets this very link inactive.
        const QJsonArray links = co_await service.classSubjects(classId);
        if (!self)
            co_return;
        for (const QJsonValue& link : links) {
            if (linkSubjectId(link.toObject()) == subjectId)
                m_linkIds.insert(subjectId,
                                 school::school_rows::text(link.toObject(), QStringLiteral("id")));
        }
        // Reached once the write and the read have both succeeded; the refresh() below then draws
        // the tick.
        m_ticked.insert(subjectId);
    } catch (...) {
        // A dialog closed meanwhile may still exist, so being visible is tested as well as being
        // alive.
        if (self && isVisible())
            SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    if (self && isVisible())
        refresh();
}

QCoro::Task<void> ClassSubjectsDialog::untick(QString subjectId) {
    QPointer<ClassSubjectsDialog> self(this);
    // Read before the wait. The entry stays in m_linkIds after unticking; a later tick()
    // overwrites it with the id it reads back.
    const QString linkId = m_linkIds.value(subjectId);
    try {
        co_await school::ClassesService().removeSubjectFromClass(linkId);
        if (!self)
            co_return;
        m_ticked.remove(subjectId);
    } catch (...) {
        if (self && isVisible())
            SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    if (self && isVisible())
        refresh();
}

} // namespace velmora::app
