#pragma once
// The document of the table template: a table document that shows the
// progress of long reads on the status bar, goes into the recent files when
// it closes, and carries the kind of analyzer report it shows (0 for a
// table opened from a file).
#include "editors/TableDocument.h"

// The analyzer reports a table document can show.
enum TableAnalysisKind : int {
    TABLE_FROM_FILE = 0,
    TABLE_ERRORS_REPORT = 4,
    TABLE_FULL_ERRORS = 5,
};

class CVelixTableDoc : public CTableDocument {
public:
    CVelixTableDoc();
    ~CVelixTableDoc() override;

    int GetAnalysisKind() const { return analysisKind_; }
    void SetAnalysisKind(int kind) { analysisKind_ = kind; }

    void ReportProgress(int percent) override;
    void OnCloseDocument() override;

private:
    int analysisKind_ = TABLE_FROM_FILE;
};
