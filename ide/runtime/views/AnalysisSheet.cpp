/*
 * Shows either the correctness page alone or the performance page with its intervals, as the
 * constructor decides. Pages not made stay null, and the other methods choose their branch by
 * that. Run is the whole path: build the sheet, load the pages, show it, and copy the settings out
 * on OK.
 */
#include "runtime/views/AnalysisSheet.h"

#include "platform/Format.h"
#include "platform/Resources.h"
#include "project/ProjectManager.h"

namespace {

enum : int { IDS_SETTINGS_TITLE = 158 };

}  // namespace

CAnalysisSheet::CAnalysisSheet(bool correctness, const PrjSettingsContext& context, QWidget* parent)
    : CPropertySheet(QString(), parent) {
    CProjectManager& projects = GetProjectManager();
    if (projects.IsProjectOpen())
        setWindowTitle(FormatText(LoadResString(IDS_SETTINGS_TITLE), {projects.GetActiveConfiguration().name}));
    if (correctness) {
        correctness_ = new CPrjCorrectAnalys(nullptr, context);
        AddPage(correctness_);
        return;
    }
    analysis_ = new CPrjAnalysis(nullptr, context);
    // Takes the analysis page's settings, so that page has to be made first.
    intervals_ = new CPrjAnalyzerInterval(nullptr, context, analysis_->Settings());
    AddPage(analysis_);
    AddPage(intervals_);
}

void CAnalysisSheet::SetSettings(const AnalysisSettings& settings, const QStringList& tasks) {
    if (analysis_) {
        analysis_->Settings() = settings;
        analysis_->SetTaskNames(tasks);
        // Loaded last, once settings and task names are in place.
        analysis_->Load();
    }
    if (correctness_) {
        correctness_->Settings() = settings;
        correctness_->SetTaskNames(tasks);
        correctness_->Load();
    }
}

AnalysisSettings CAnalysisSheet::GetSettings() const {
    if (analysis_)
        return analysis_->Settings();
    // One of the two pages always exists, so this pointer is set whenever the other is null.
    return correctness_->Settings();
}

bool CAnalysisSheet::Run(bool correctness, const PrjSettingsContext& context, const QStringList& tasks,
                         AnalysisSettings& settings, QWidget* parent) {
    CAnalysisSheet sheet(correctness, context, parent);
    sheet.SetSettings(settings, tasks);
    // Any other way of closing leaves the caller's settings as they were.
    if (sheet.exec() != QDialog::Accepted)
        return false;
    settings = sheet.GetSettings();
    return true;
}
