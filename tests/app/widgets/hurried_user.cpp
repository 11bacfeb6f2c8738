/*
 * Turns the route table into role-and-path visits for parameterised tests, and supplies the
 * helpers with which a walk reads and works a page. One group sorts recorded requests into reads
 * and writes, builds the refusal a write gets and reduces a write to a comparable text. Another
 * looks at live widgets: what holds a value, what lies under a click point, which dialog is in
 * front and which of its buttons goes ahead. The widget helpers keep no state and judge mostly by
 * visibility, so they expect a window that is already shown. The furnishing step writes straight
 * to the test database and must run before the page that reads those rows opens.
 */
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter as, say,
// "admin on /fees" instead of raw bytes, so it has to stay in the namespace of Visit.
void PrintTo(const Visit& visit, std::ostream* out) {
    *out << visit.role.toStdString() << " on " << visit.path.toStdString();
}

// Visits follow the order of the route table. A route for all staff or school staff yields two,
// admin then teacher; an administration route yields one.
std::vector<Visit> everyVisit() {
    std::vector<Visit> visits;
    for (const AppRoute& route : app::appRoutes()) {
        const QString path(route.path);
        switch (route.access) {
        case RouteAccess::Public:
            visits.push_back({QStringLiteral("visitor"), path});
            break;
        case RouteAccess::AllStaff:
        case RouteAccess::SchoolStaff:
            visits.push_back({QStringLiteral("admin"), path});
            visits.push_back({QStringLiteral("teacher"), path});
            break;
        case RouteAccess::Administration:
        case RouteAccess::SchoolAdmin:
            visits.push_back({QStringLiteral("admin"), path});
            break;
        case RouteAccess::SignedIn:
            // Of the routes the rules send each signed-in account to, the portal is the one a
            // parent reads.
            if (path == app::paths::portal)
                visits.push_back({QStringLiteral("parent"), path});
            break;
        // A route open to everyone adds no visit, so no walk built on this list opens it.
        case RouteAccess::Everyone:
            break;
        }
    }
    return visits;
}

// Filters by role alone: only visitors are dropped, so the parent's visit of the portal stays in
// the list.
std::vector<Visit> everyStaffVisit() {
    std::vector<Visit> visits = everyVisit();
    std::erase_if(visits,
                  [](const Visit& visit) { return visit.role == QLatin1String("visitor"); });
    return visits;
}

std::vector<Visit> everyOperatorVisit() {
    std::vector<Visit> visits;
    for (const AppRoute& route : app::appRoutes()) {
        if (route.access == RouteAccess::AllStaff)
            visits.push_back({QStringLiteral("operator"), QString(route.path)});
    }
    return visits;
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, and the names
// must differ within a suite. Role "admin" with path "/fees/items" becomes "admin_fees_items"; two
// paths of one role that differ only in punctuation would clash.
std::string nameOf(const ::testing::TestParamInfo<Visit>& info) {
    QString name = info.param.role + info.param.path;
    for (QChar& character : name) {
        if (!character.isLetterOrNumber())
            character = QLatin1Char('_');
    }
    return name.toStdString();
}

// Asks the database's own catalogue once for each name and keeps the answer for the life of the
// process, since a walk asks about the same few procedures over and over.
bool onlyReads(const QString& procedure) {
    static QHash<QString, bool> known;
    if (!known.contains(procedure)) {
        const QJsonArray kinds = TestBackend::get().sql(
            QStringLiteral("SELECT p.provolatile::text AS kind FROM pg_proc p JOIN pg_namespace n "
                           "ON n.oid = p.pronamespace WHERE n.nspname = 'public' AND p.proname = "
                           "$1"),
            {procedure});
        // A name the catalogue does not know returns no rows and counts as not read-only, so its
        // call is treated as a write.
        bool reads = !kinds.isEmpty();
        // Overloads share a name and give a row each; a single volatile one ("v") makes the whole
        // name a write, because the request's path does not tell which overload is called.
        for (const QJsonValue& kind : kinds)
            reads = reads && kind.toObject().value(QStringLiteral("kind")).toString() != "v";
        known.insert(procedure, reads);
    }
    return known.value(procedure);
}

// The cheap tests come first, so the database is asked only about remote procedures. A POST, PATCH
// or DELETE to any other path is a write without further question.
bool isWrite(const RecordedRequest& request) {
    if (request.method == "GET" || request.method == "HEAD" || request.target.startsWith("/auth/"))
        return false;
    const QByteArray procedures = "/rest/v1/rpc/";
    if (!request.target.startsWith(procedures))
        return true;
    // Cuts the prefix and then the query, so "/rest/v1/rpc/some_name?select=id" leaves
    // "some_name".
    const QByteArray name = request.target.mid(procedures.size()).split('?').first();
    return !onlyReads(QString::fromUtf8(name));
}

// The two kinds of endpoint report errors in different shapes: a function gives a single "error"
// text, while the REST interface passes on the database's code, message, details and hint. P0001
// is PostgreSQL's code for an exception raised by a procedure.
FakeReply refused(const RecordedRequest& request, int lateByMs) {
    const QJsonObject body = request.target.startsWith("/functions/")
                                 ? QJsonObject{{QStringLiteral("error"), refusal}}
                                 : QJsonObject{{QStringLiteral("code"), QStringLiteral("P0001")},
                                               {QStringLiteral("message"), refusal},
                                               {QStringLiteral("details"), QJsonValue()},
                                               {QStringLiteral("hint"), QJsonValue()}};
    FakeReply reply{400, QJsonDocument(body).toJson(QJsonDocument::Compact)};
    reply.delayMs = lateByMs;
    return reply;
}

QString sameWrite(const RecordedRequest& request) {
    QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // The loop runs over a copy of the key list, so removing from the body is allowed here. Only
    // top-level fields whose name contains "key" in any case go, for instance "requestKey"; nested
    // ones stay.
    for (const QString& key : body.keys()) {
        if (key.contains(QLatin1String("key"), Qt::CaseInsensitive))
            body.remove(key);
    }
    // QJsonObject keeps its fields sorted by name, so two bodies that list the same fields in a
    // different order give the same text.
    return QString::fromLatin1(request.method + ' ' + request.target + ' ') +
           QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A scroll bar is a slider by class but moves only the view, hence the exception. Null gives
// false, which lets callers pass the parent of a field without checking it.
bool holdsAValue(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) &&
            !qobject_cast<const QScrollBar*>(widget));
}

bool wheelMightChange(const QWidget* widget) {
    return holdsAValue(widget) || qobject_cast<const QTabBar*>(widget);
}

// Expects a widget for which wheelMightChange holds: whatever is no combo box, spin box or tab bar
// is taken for a slider, with no check of that last cast.
QString valueOf(QWidget* field) {
    if (auto* box = qobject_cast<QComboBox*>(field))
        return box->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        return spin->text();
    if (auto* tabs = qobject_cast<QTabBar*>(field))
        return tabs->tabText(tabs->currentIndex());
    return QString::number(qobject_cast<QAbstractSlider*>(field)->value());
}

// Goes on past the first scroll area, from the innermost outwards, because a list scrolled to the
// right row may itself lie outside the view of the page around it.
void bringIntoView(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(widget);
    }
}

QString nameOfButton(QAbstractButton* button) {
    const QString text = visibleText(button);
    if (!text.isEmpty())
        return text;
    return button->toolTip().isEmpty() ? button->accessibleName() : button->toolTip();
}

// The window returns the deepest child at the point, so a label or icon inside the widget counts
// as the widget itself. A point outside the window finds nothing and is out of reach.
bool reachable(QWidget* widget) {
    QWidget* window = widget->window();
    QWidget* under = window->childAt(widget->mapTo(window, clickPoint(widget)));
    return under && (under == widget || widget->isAncestorOf(under));
}

QString whatCovers(QWidget* widget) {
    QWidget* window = widget->window();
    const QPoint point = widget->mapTo(window, clickPoint(widget));
    QStringList chain;
    // Names at most four widgets, the innermost first, and leaves out the window, as in: QLabel
    // "Saved" in QFrame at 200,880 of a 420x900 window.
    for (QWidget* up = window->childAt(point); up && up != window && chain.size() < 4;
         up = up->parentWidget()) {
        const QString text = visibleText(up).left(40);
        chain.append(
            QString::fromLatin1(up->metaObject()->className()) +
            (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QLatin1Char('"')));
    }
    const QString where = QStringLiteral("at %1,%2 of a %3x%4 window")
                              .arg(point.x())
                              .arg(point.y())
                              .arg(window->width())
                              .arg(window->height());
    return chain.isEmpty() ? QStringLiteral("nothing ") + where
                           : chain.join(QStringLiteral(" in ")) + QLatin1Char(' ') + where;
}

// The last visible overlay among the children wins, since later siblings are drawn over earlier
// ones; hidden ones still waiting to be deleted are passed over.
ModalOverlay* openDialog(QWidget* window) {
    ModalOverlay* top = nullptr;
    for (ModalOverlay* dialog : window->findChildren<ModalOverlay*>()) {
        if (dialog->isVisible())
            top = dialog;
    }
    return top;
}

bool hasFields(QWidget* dialog) {
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        // The line edit inside a spin box or an editable combo box is no field of its own; its
        // parent already counts.
        if (holdsAValue(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<app::DateField*>(widget) ||
            qobject_cast<app::TimeField*>(widget) || qobject_cast<app::BirthDateField*>(widget) ||
            (qobject_cast<QLineEdit*>(widget) && !holdsAValue(widget->parentWidget())))
            return true;
    }
    return false;
}

QList<QPushButton*> actionsOf(QWidget* dialog) {
    QList<QPushButton*> actions;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible())
            actions.append(button);
    }
    return actions;
}

// Searches backwards and takes the default button for the safe answer. With Delete followed by a
// default Cancel it returns Delete; null means that each visible button is either the default or
// disabled.
QPushButton* goingAhead(QWidget* dialog) {
    const QList<QPushButton*> actions = actionsOf(dialog);
    for (auto button = actions.crbegin(); button != actions.crend(); ++button) {
        if (!(*button)->isDefault() && (*button)->isEnabled())
            return *button;
    }
    return nullptr;
}

bool isQuestion(QWidget* dialog) {
    return !hasFields(dialog) && actionsOf(dialog).size() >= 2;
}

void fillIn(QWidget* dialog) {
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
        if (!field->isVisible() || !field->isEnabled() || field->isReadOnly() ||
            !field->text().isEmpty() || holdsAValue(field->parentWidget()))
            continue;
        // The field's wording is tested before its input hints, so a phone field that also asks
        // for digits gets a whole phone number and not "7".
        const QString known = (field->accessibleName() + field->placeholderText()).toLower();
        QString text = QStringLiteral("Hurried 7");
        if (known.contains(QLatin1String("mail")))
            text = QStringLiteral("hurried7@example.com");
        else if (known.contains(QLatin1String("phone")) || known.contains(QLatin1String("mobile")))
            text = QStringLiteral("0244123456");
        else if (known.contains(QLatin1String("yyyy")))
            text = QStringLiteral("2026-12-20");
        else if (field->inputMethodHints() &
                 (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly | Qt::ImhPreferNumbers))
            text = QStringLiteral("7");
        // Real key presses pass through validators and input masks and emit the signals of
        // editing, which setting the text directly would partly skip.
        QTest::keyClicks(field, text);
    }
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>()) {
        if (field->isVisible() && field->isEnabled() && !field->isReadOnly() &&
            field->toPlainText().isEmpty())
            QTest::keyClicks(field, QStringLiteral("Hurried note"));
    }
}

// Takes hidden and read-only fields too, line edits before text areas, so lists taken before and
// after a step can be compared entry by entry while the dialog keeps its fields.
QStringList typedIn(QWidget* dialog) {
    QStringList typed;
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        typed.append(field->text());
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        typed.append(field->toPlainText());
    return typed;
}

void furnish(const DashboardSchool& made) {
    const TestBackend& db = TestBackend::get();
    const QString school = made.school.id;
    // Reads the id of the first row only, so each query given to it must return at least one.
    const auto idOf = [](const QJsonArray& rows) {
        return rows.first().toObject().value(QStringLiteral("id")).toString();
    };
    const QString learner =
        idOf(db.sql(QStringLiteral("SELECT id FROM public.students WHERE school_id = $1::uuid AND "
                                   "status <> 'withdrawn' ORDER BY full_name LIMIT 1"),
                    {school}));
    const QString access = idOf(db.sql(
        QStringLiteral("INSERT INTO public.portal_access (school_id, email, full_name, role, "
                       "status, phone) VALUES ($1::uuid, $2, 'Akosua Mensah', 'guardian', "
                       "'active', '0244123456') RETURNING id"),
        {school, TestBackend::uniqueEmail(QStringLiteral("guardian"))}));
    db.sql(QStringLiteral("INSERT INTO public.portal_access_students (portal_access_id, "
                          "student_id) VALUES ($1::uuid, $2::uuid) RETURNING student_id"),
           {access, learner});
    // Both announcements are inserted alike and only the first returned id is published below; the
    // other keeps the status it was inserted with.
    const QString published =
        idOf(db.sql(QStringLiteral("INSERT INTO public.school_announcements (school_id, title, "
                                   "message, audience_type) VALUES ($1::uuid, 'Sports day', "
                                   "'Friday.', 'all'), ($1::uuid, 'Open day', 'Saturday.', 'all') "
                                   "RETURNING id"),
                    {school}));
    db.sql(QStringLiteral("UPDATE public.school_announcements SET status = 'published' WHERE id = "
                          "$1::uuid RETURNING id"),
           {published});
    db.sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code, active) VALUES "
                          "($1::uuid, 'Religious and Moral Education', 'RME', true), ($1::uuid, "
                          "'Our World and Our People', 'OWOP', true), ($1::uuid, 'Physical and "
                          "Health Education', 'PHE', true) RETURNING id"),
           {school});
    db.sql(QStringLiteral("INSERT INTO public.fee_items (school_id, academic_year_id, name, "
                          "amount) VALUES ($1::uuid, $2::uuid, 'Sports levy', 20) RETURNING id"),
           {school, made.year});
    const QString book =
        idOf(db.sql(QStringLiteral("INSERT INTO public.library_books (school_id, title, "
                                   "total_copies, available_copies) VALUES ($1::uuid, 'Akan "
                                   "Folktales', 2, 2) RETURNING id"),
                    {school}));
    // Comes after the book and the learner, whose ids it refers to. Due seven days from today, the
    // loan is not overdue whenever the test runs.
    db.sql(QStringLiteral("INSERT INTO public.library_loans (school_id, book_id, student_id, "
                          "due_date) VALUES ($1::uuid, $2::uuid, $3::uuid, current_date + 7) "
                          "RETURNING id"),
           {school, book, learner});
}

QList<QDialog*> ownWindowDialogs(const QWidget* window) {
    QList<QDialog*> dialogs;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && top != window && top->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

} // namespace velmora::test
