#pragma once

#include "app/core/learners/class_list_data.h"
#include "app/widgets/dialog_base.h"

#include <QMap>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// Exports the class list as XLSX or PDF in two stages: the options, then a preview of the
// prepared names in which any display name can be corrected for this export only, before the
// file is built and saved. The learner records are never changed.
class ClassListExportDialog : public DialogBase {
    Q_OBJECT
public:
    // Reads the class afresh; fails with "Your sign-in changed." when the user changed meanwhile.
    using SnapshotLoader = std::function<QCoro::Task<learners::ClassListSnapshot>()>;
    // Whether the user who opened the export is still the one signed in.
    using SignInCheck = std::function<bool()>;

    ClassListExportDialog(QWidget* parent, SnapshotLoader loader, SignInCheck stillSignedIn);

private:
    QWidget* optionsPanel();
    QWidget* previewPanel();
    QCoro::Task<void> preview();
    QCoro::Task<void> editName(learners::ClassListRow row);
    QCoro::Task<void> save();
    void backToOptions();
    void prepareRows();
    void showError(const QString& message);
    void render();
    void renderRows();

    SnapshotLoader m_loader;
    SignInCheck m_stillSignedIn;
    std::optional<learners::ClassListSnapshot> m_snapshot;
    QList<learners::ClassListRow> m_rows;
    QMap<QString, QString> m_overrides;
    bool m_busy = false;

    QProgressBar* m_progress = nullptr;
    QWidget* m_options = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_filter = nullptr;
    QCheckBox* m_surnameFirst = nullptr;
    QCheckBox* m_separate = nullptr;
    QCheckBox* m_datesOfBirth = nullptr;
    QWidget* m_preview = nullptr;
    QLabel* m_previewTitle = nullptr;
    QLabel* m_previewCount = nullptr;
    QVBoxLayout* m_previewRows = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_main = nullptr;
};

} // namespace velmora::app
