#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

namespace velmora::ui {

// What an open or save dialog was asked for.
struct FileDialogRequest {
    QString title;
    QString suggestedName;   // save dialogs only; offered as safeFileName() makes it
    QStringList nameFilters; // e.g. "Spreadsheets (*.xlsx *.csv)"
};

// Sizes a dialog that is a window of its own (a file or print dialog) to the window it opens over
// and centres it there: never wider or taller than that window, so that on a narrow window its
// buttons stand where the user looks rather than off the screen. Call it before showing the
// dialog; nothing happens without a shown window to open over.
void fitToWindow(QWidget* dialog, const QWidget* over);

// The open and the save dialog for request, fitted to the window they open over and not yet shown:
// a caller that must not block opens one and waits for it to finish. A save dialog starts in
// folder, offering the suggested name.
QFileDialog* openFileDialog(QWidget* parent, const FileDialogRequest& request);
QFileDialog* saveFileDialog(QWidget* parent, const FileDialogRequest& request,
                            const QString& folder);

// Modal file open and save dialogs. Each answers the chosen path, or nothing on cancel.
class FileDialogs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
};

// The desktop's own dialogs.
class SystemFileDialogs : public FileDialogs {
    Q_OBJECT
public:
    using FileDialogs::FileDialogs;
    std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;
};

// Answers from a queue filled by the test (nothing, as a cancel, when it runs dry) and records
// every request.
class ScriptedFileDialogs : public FileDialogs {
    Q_OBJECT
public:
    using FileDialogs::FileDialogs;
    std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;

    QList<std::optional<QString>> answers;
    QList<FileDialogRequest> requests;

private:
    std::optional<QString> nextAnswer(const FileDialogRequest& request);
};

} // namespace velmora::ui
