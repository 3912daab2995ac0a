/*
 * Moves the settings block in either direction through one Serialize, which asks the archive
 * whether it is storing. Loading takes the values by position, so both halves must name the same
 * fields in the same order and a new field has to be added to both. Numbers are range-checked as
 * they are read.
 */
#include "shell/WorkspaceOptions.h"

#include "editors/SimpleDocument.h"
#include "platform/Archive.h"
#include "platform/TextEncoding.h"

namespace {

// The least a stored recent file takes: one byte for the path and two 32-bit numbers, so 1 + 2 * 4
// = 9 bytes.
constexpr qint64 kMinRecentFileBytes = 1 + 2 * 4;

}  // namespace

void WorkspaceOptions::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        archive << recentFilesShown << recentProjectsShown << reloadDocuments << reloadLastProject << closeDocuments
                << static_cast<int32_t>(recentFiles.size());
        for (const RecentFileEntry& entry : recentFiles)
            archive << entry.path << entry.encoding << entry.documentType;
        // Written with WriteCount, unlike the 32-bit file count above; loading mirrors the
        // difference with ReadCount.
        archive.WriteCount(recentProjects.size());
        for (const QString& path : recentProjects)
            archive << path;
        return;
    }
    recentFilesShown = archive.ReadInt32In(0, kMaxRecentShown, "Recent files shown");
    recentProjectsShown = archive.ReadInt32In(0, kMaxRecentShown, "Recent projects shown");
    reloadDocuments = archive.ReadInt32In(0, 1, "Reload documents flag");
    reloadLastProject = archive.ReadInt32In(0, 1, "Reload last project flag");
    closeDocuments = archive.ReadInt32In(0, 1, "Close documents flag");
    const int32_t fileCount = archive.ReadRecordCount(kMinRecentFileBytes, "Recent file");
    recentFiles.clear();
    for (int32_t i = 0; i < fileCount; ++i) {
        RecentFileEntry entry;
        archive >> entry.path;
        entry.encoding = archive.ReadInt32In(ENCODING_AUTO, ENCODING_UTF16BE, "Encoding");
        entry.documentType = archive.ReadInt32In(DOCTYPE_AUTO, DOCTYPE_OUTPUT, "Document type");
        recentFiles.append(entry);
    }
    const uint64_t projectCount = archive.ReadCount(1);
    recentProjects.clear();
    for (uint64_t i = 0; i < projectCount; ++i)
        recentProjects.append(archive.ReadString());
}
