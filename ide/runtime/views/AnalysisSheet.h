#pragma once
// The analyzer's own settings sheet, shown before an analysis starts: the
// performance analyzer's options and intervals, or the correctness
// analyzer's, with the tasks the run-time monitor named to choose from. The
// pages work on the analysis settings given; OK leaves the user's choice in
// them (the pages put it into the open project's active configuration).
#include <QStringList>

#include "platform/views/PropertySheet.h"
#include "project/PrjConfiguration.h"
#include "project/views/PrjSettingsSheet.h"

class CAnalysisSheet : public CPropertySheet {
    Q_OBJECT

public:
    CAnalysisSheet(bool correctness, const PrjSettingsContext& context, QWidget* parent = nullptr);

    // The settings shown, and the tasks to choose from.
    void SetSettings(const AnalysisSettings& settings, const QStringList& tasks);
    // The settings as the pages hold them.
    AnalysisSettings GetSettings() const;

    CPrjAnalysis* GetAnalysisPage() const { return analysis_; }
    CPrjAnalyzerInterval* GetIntervalsPage() const { return intervals_; }
    CPrjCorrectAnalys* GetCorrectnessPage() const { return correctness_; }

    // Runs the sheet on the settings; true on OK with `settings` as left.
    static bool Run(bool correctness, const PrjSettingsContext& context, const QStringList& tasks,
                    AnalysisSettings& settings, QWidget* parent);

private:
    CPrjAnalysis* analysis_ = nullptr;
    CPrjAnalyzerInterval* intervals_ = nullptr;
    CPrjCorrectAnalys* correctness_ = nullptr;
};
