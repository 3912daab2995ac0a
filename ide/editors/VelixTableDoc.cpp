#include "editors/VelixTableDoc.h"

#include "editors/VelixDocument.h"

// The source documents' hooks serve the tables too: the environment files
// both kinds of document alike when they close and shows the progress of
// both on the status bar.
CVelixTableDoc::CVelixTableDoc() = default;

CVelixTableDoc::~CVelixTableDoc() = default;

void CVelixTableDoc::ReportProgress(int percent) {
    const CVelixDocument::Hooks& hooks = CVelixDocument::GetHooks();
    if (hooks.progress)
        hooks.progress(*this, percent);
}

void CVelixTableDoc::OnCloseDocument() {
    const CVelixDocument::Hooks& hooks = CVelixDocument::GetHooks();
    if (hooks.closing)
        hooks.closing(*this);
}
