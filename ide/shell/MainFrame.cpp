#include "shell/MainFrame.h"

#include "platform/Resources.h"
#include "shell/VelixApp.h"

CMainFrame::CMainFrame(const CVelixApp& app)
{
    setWindowTitle(LoadResString(app.GetMainFrameResourceId()));
    resize(1024, 768);
}
