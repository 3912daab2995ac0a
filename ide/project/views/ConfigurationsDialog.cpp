/*
 * Edits a project's configurations through a working copy: the constructor takes the list and the
 * active index from the project, and add, remove and set-active change only that copy and the rows
 * that show it. Row numbers double as indexes into configurations_, so each edit changes both in
 * step and then refreshes the buttons. Adding goes through a second modal dialog, which checks the
 * name against its owner before it closes. The project is written only by ApplyToProject, which
 * RunConfigurationsDialog calls after OK.
 */
#include "project/views/ConfigurationsDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Resources.h"
#include "platform/UserPrompts.h"
#include "platform/views/DialogControls.h"
#include "platform/views/LinesListCtrl.h"
#include "project/ProjectFile.h"
#include "project/ProjectManager.h"

namespace {

enum : int { IDS_INVALID_CONFIGURATION_NAME = 306 };
// Positions in the list that ConfigurationImages returns; the order of the pictures there must
// match these values.
enum : int { kImageConfiguration = 0, kImageActive = 1 };

// The list's two pictures: a configuration, and the active one marked.
QList<QPixmap> ConfigurationImages() {
    QList<QPixmap> images;
    // The plain picture is drawn first and the marked one second, which gives them indexes 0 and 1
    // as the enum above expects.
    for (bool active : {false, true}) {
        QPixmap picture(24, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setPen(QColor(64, 64, 64));
        painter.setBrush(QColor(240, 240, 240));
        painter.drawRect(9, 2, 11, 12);
        painter.drawLine(11, 5, 18, 5);
        painter.drawLine(11, 8, 18, 8);
        painter.drawLine(11, 11, 16, 11);
        if (active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 150, 0));
            // A right-pointing triangle in the left margin; the box starts at x = 9, so the two do
            // not overlap.
            const QPoint arrow[] = {{1, 3}, {7, 8}, {1, 13}};
            painter.drawPolygon(arrow, 3);
        }
        images.append(picture);
    }
    return images;
}

}  // namespace

// Fills the list and its starting selection before any signal is connected, then creates the
// buttons, and sets their state once at the end.
CPrjConfigurations::CPrjConfigurations(QWidget* parent)
    : QDialog(parent), list_(Tagged(new CLinesListCtrl(this), IDC_CONFIGURATION_LIST)) {
    TagControl(this, IDD_CONFIGURATIONS);
    setWindowTitle(QStringLiteral("Configurations"));
    const CProject& project = GetProjectManager().Project();
    project.CopyConfigurations(configurations_);
    active_ = project.GetActiveConfigurationIndex();

    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->horizontalHeader()->hide();
    list_->setShowGrid(false);
    list_->SetImageList(ConfigurationImages());
    list_->InsertColumn(0, QString(), 220);
    // Rows are inserted in the order of configurations_, which sets up the rule that row i shows
    // configuration i.
    for (int i = 0; i < configurations_.size(); ++i) {
        const int row = list_->InsertItem(i, configurations_[i].name, i);
        list_->SetItemImage(row, i == active_ ? kImageActive : kImageConfiguration);
    }
    QItemSelectionModel* selection = list_->selectionModel();
    // Selects the first row as well as the active one. With active_ at 2, two rows start selected,
    // so SelectedRow gives -1 and both Remove and Set Active start disabled; with active_ at 0 the
    // second pass selects the same row again. The range check skips an active index that has no
    // row.
    for (int row : {0, active_}) {
        if (row >= 0 && row < list_->GetItemCount())
            selection->select(list_->Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The keyboard starts at the active configuration.
    if (active_ >= 0 && active_ < list_->GetItemCount())
        selection->setCurrentIndex(list_->Model()->index(active_, 0), QItemSelectionModel::NoUpdate);

    add_ = Tagged(new QPushButton(QStringLiteral("&Add..."), this), IDC_CONFIGURATION_ADD);
    remove_ = Tagged(new QPushButton(QStringLiteral("&Remove"), this), IDC_CONFIGURATION_REMOVE);
    setActive_ = Tagged(new QPushButton(QStringLiteral("&Set Active"), this), IDC_CONFIGURATION_SET_ACTIVE);
    ok_ = Tagged(new QPushButton(QStringLiteral("&OK"), this), IDOK);
    auto* cancel = Tagged(new QPushButton(QStringLiteral("&Cancel"), this), IDCANCEL);
    ok_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, &CPrjConfigurations::OnAdd);
    connect(remove_, &QPushButton::clicked, this, &CPrjConfigurations::OnRemove);
    connect(setActive_, &QPushButton::clicked, this, &CPrjConfigurations::OnSetActive);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only now because UpdateButtons uses the button pointers, which are not set while
    // the starting selection is made above.
    connect(selection, &QItemSelectionModel::selectionChanged, this, &CPrjConfigurations::UpdateButtons);
    // A double click makes the row active. The selection is first reduced to that row, because
    // OnSetActive works through SelectedRow and would do nothing with several rows selected.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() == active_)
            return;
        list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        OnSetActive();
    });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ok_, cancel, add_, remove_, setActive_})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    UpdateButtons();
}

// Gives -1 both for no selection and for several rows, so Remove and Set Active act on exactly one
// configuration.
int CPrjConfigurations::SelectedRow() const {
    const QList<int> rows = list_->GetSelectedRows();
    return rows.size() == 1 ? rows.first() : -1;
}

// Must run after every change to the selection, the list or active_, since the button states
// derive from all three.
void CPrjConfigurations::UpdateButtons() {
    const int selected = SelectedRow();
    // The project cannot change while a tool reads it.
    ok_->setEnabled(!configurations_.isEmpty() && !CProjectManager::IsJobRunning());
    // At least two configurations are required, so that removing one cannot leave the project
    // without any.
    remove_->setEnabled(configurations_.size() >= 2 && selected >= 0);
    setActive_->setEnabled(selected >= 0 && selected != active_);
}

// Sets the picture of each row again instead of tracking which row lost the mark, so it is also
// right after a removal has shifted the rows.
void CPrjConfigurations::ShowActive() {
    for (int row = 0; row < list_->GetItemCount(); ++row)
        list_->SetItemImage(row, row == active_ ? kImageActive : kImageConfiguration);
}

// Compares the name as given, so the caller trims it first. With "Debug" in the list, "debug" is
// refused.
bool CPrjConfigurations::IsValidNewName(const QString& name) const {
    if (name.isEmpty() || !IsStorableProjectName(name))
        return false;
    return std::none_of(configurations_.begin(), configurations_.end(), [&name](const CPrjConfiguration& existing) {
        return existing.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The name needs no check here: the Add dialog is accepted only after IsValidNewName has passed on
// this same list.
void CPrjConfigurations::OnAdd() {
    CAddConfigurDialog dialog(*this, this);
    if (dialog.exec() == QDialog::Accepted)
        AddConfiguration(dialog.GetName(), dialog.GetSource());
}

void CPrjConfigurations::AddConfiguration(const QString& name, int source) {
    // The clamp turns an index outside the list into the nearest valid one: with three
    // configurations, 7 becomes 2, and -1, a combo box without a selection, becomes 0.
    CPrjConfiguration added = configurations_.value(std::clamp(source, 0, int(configurations_.size()) - 1));
    added.name = name;
    // Without this the copy would keep the output path of its source, and both configurations
    // would build into the same place.
    added.outputPath = name;
    // Appended before the row is inserted, so size() - 1 below is the index of the new
    // configuration. It goes last in both the list and configurations_, which leaves active_
    // valid.
    configurations_.append(added);
    const int row = list_->InsertItem(list_->GetItemCount(), name, configurations_.size() - 1);
    list_->SetItemImage(row, kImageConfiguration);
    UpdateButtons();
}

// Removes the configuration and its row together, then moves active_ so that it still names the
// same configuration, or a neighbour when the active one was removed.
void CPrjConfigurations::OnRemove() {
    const int removed = SelectedRow();
    if (removed < 0 || configurations_.size() < 2)
        return;
    configurations_.removeAt(removed);
    list_->Model()->DeleteItem(removed);
    // With active_ at 2, removing row 0 makes it 1, the same configuration at its new place.
    // Removing the active row leaves the index alone, so the next configuration takes over; only
    // when the last row was the active one does it step back, from 2 to 1 in a list of three.
    if (removed < active_)
        --active_;
    else if (removed == active_ && active_ >= configurations_.size())
        active_ = configurations_.size() - 1;
    ShowActive();
    // Needed even if deleting the row already signalled a selection change, because active_ still
    // had its old value at that moment.
    UpdateButtons();
}

void CPrjConfigurations::OnSetActive() {
    const int selected = SelectedRow();
    if (selected < 0 || selected == active_)
        return;
    // Changes only the dialog's index; the project's active configuration stays as it is until
    // ApplyToProject.
    active_ = selected;
    ShowActive();
    UpdateButtons();
}

// Checks for a running job again, because one may have started since the OK button was last
// updated; the project is then left unchanged.
void CPrjConfigurations::ApplyToProject() {
    if (configurations_.isEmpty() || CProjectManager::IsJobRunning())
        return;
    if (active_ >= configurations_.size())
        active_ = 0;
    CProjectManager& manager = GetProjectManager();
    // The order matters: the active index refers to the new list, so the list goes in first, and
    // saving comes last so that the file gets both.
    manager.Project().ReplaceConfigurations(configurations_);
    manager.Project().SetActiveConfiguration(active_);
    manager.SaveProject();
}

// ---- Add ---------------------------------------------------------------------

CAddConfigurDialog::CAddConfigurDialog(CPrjConfigurations& owner, QWidget* parent)
    : QDialog(parent),
      owner_(owner),
      nameEdit_(Tagged(new QLineEdit(this), IDC_CONFIGURATION_NAME)),
      sourceCombo_(Tagged(new QComboBox(this), IDC_CONFIGURATION_SOURCE)) {
    TagControl(this, IDD_ADD_CONFIGURATION);
    setWindowTitle(QStringLiteral("Add Project Configuration"));
    // Items are added in the owner's order, so the combo box index can serve directly as the
    // source index for AddConfiguration.
    for (const CPrjConfiguration& configuration : owner.GetConfigurations())
        sourceCombo_->addItem(configuration.name);
    // Offers the dialog's current active configuration as the source, including a choice not yet
    // applied to the project.
    sourceCombo_->setCurrentIndex(owner.GetActive());
    auto* nameLabel = new QLabel(QStringLiteral("Configuration:"), this);
    nameLabel->setBuddy(nameEdit_);
    auto* sourceLabel = new QLabel(QStringLiteral("Copy settings from:"), this);
    sourceLabel->setBuddy(sourceCombo_);
    auto* ok = Tagged(new QPushButton(QStringLiteral("OK"), this), IDOK);
    auto* cancel = Tagged(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    ok->setDefault(true);
    // Goes to the override below rather than to QDialog::accept, so that the name is checked
    // before the dialog can close.
    connect(ok, &QPushButton::clicked, this, &CAddConfigurDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(nameEdit_, 0, 1);
    fields->addWidget(sourceLabel, 1, 0);
    fields->addWidget(sourceCombo_, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    nameEdit_->setFocus();
}

// On a refused name it returns without calling the base class, which keeps the dialog open with
// the text selected for retyping. The name and source are stored only on success, so the caller
// reads them after exec() reports Accepted.
void CAddConfigurDialog::accept() {
    const QString name = nameEdit_->text().trimmed();
    if (!owner_.IsValidNewName(name)) {
        ShowMessageBox(LoadResString(IDS_INVALID_CONFIGURATION_NAME), MB_OK | MB_ICONEXCLAMATION);
        nameEdit_->setFocus();
        nameEdit_->selectAll();
        return;
    }
    name_ = name;
    source_ = sourceCombo_->currentIndex();
    QDialog::accept();
}

// Does nothing without an open project, since the dialog copies its data from one.
void RunConfigurationsDialog(QWidget* parent) {
    if (!GetProjectManager().IsProjectOpen())
        return;
    CPrjConfigurations dialog(parent);
    if (dialog.exec() == QDialog::Accepted)
        dialog.ApplyToProject();
}
