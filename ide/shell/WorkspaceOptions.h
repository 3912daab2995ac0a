#pragma once
// The workspace manager's block of the settings file: how many recent files
// and projects the menus show, what happens to documents when projects open
// and close, and the two recent lists themselves.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class Archive;

// The recent-file and recent-project menu entries have 16 numbers each.
constexpr int32_t kMaxRecentShown = 16;

struct RecentFileEntry {
    QString path;
    int32_t encoding = -1;  // -1 detect
    int32_t documentType = 0;
};

struct WorkspaceOptions {
    int32_t recentFilesShown = 4;
    int32_t recentProjectsShown = 4;
    int32_t reloadDocuments = 1;
    int32_t reloadLastProject = 1;
    int32_t closeDocuments = 1;
    QList<RecentFileEntry> recentFiles;
    QStringList recentProjects;  // most recent first

    // Loading checks every value and throws ArchiveError on a damaged block.
    void Serialize(Archive& archive);
};
