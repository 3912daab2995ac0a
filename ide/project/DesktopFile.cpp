/*
 * Writes a project's session to its desktop file and reads it back. StoreDesktop and LoadDesktop
 * go through the same sections in the same order: documents, breakpoints, watches, task groups,
 * bookmarks, parts, trace base name and active configuration. Nothing in the archive labels a
 * section, so a change on one side needs the same change on the other. The project supplies its
 * own records, while DesktopPeers gives and takes what belongs to the windows. Reading needs the
 * project's entries in place already, because breakpoints are checked against the entry count.
 */
#include "project/DesktopFile.h"

#include <QBuffer>
#include <QFile>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "project/Project.h"

namespace {

// Smallest sizes of the records, so that a count can be checked against
// what is left of the file before anything is allocated.
constexpr qint64 kMinStringBytes = 1;
// One string and the eight 32-bit values of StoreDocument: 1 + 32 = 33 bytes. If a field is
// dropped there, this has to shrink too, or a valid short file could be refused.
constexpr qint64 kMinDocumentBytes = kMinStringBytes + 8 * 4;
constexpr qint64 kMinBreakpointBytes = 4 * 4 + kMinStringBytes;
constexpr qint64 kMinWatchBytes = 2 * 4 + kMinStringBytes;
constexpr qint64 kMinTaskGroupBytes = kMinStringBytes + 2;

constexpr int32_t kLastDocumentType = 7;  // the output window (8) is never listed
constexpr int32_t kLastEncoding = 6;
constexpr int32_t kLastCheckState = 3;

// Both bounds belong to the range. When last lies below first, as with an empty list and last =
// -1, no value fits and the fallback comes out.
int32_t InRangeOr(int32_t value, int32_t first, int32_t last, int32_t fallback) {
    return value >= first && value <= last ? value : fallback;
}

void StoreDocument(Archive& archive, const DocViewArrtibute& document) {
    archive << document.path << document.documentType << document.encoding << document.firstColumn
            << document.lastColumn << document.firstLine << document.lastLine << document.topLine
            << document.leftColumn;
}

// Reads in the order StoreDocument writes, which is not the order of declaration: columns come
// before lines. A document type outside 0 to 7 becomes 0, and an encoding outside -1 to 6 becomes
// -1.
DocViewArrtibute LoadDocument(Archive& archive) {
    DocViewArrtibute document;
    document.path = archive.ReadString();
    document.documentType = InRangeOr(archive.ReadInt32(), 0, kLastDocumentType, 0);
    document.encoding = InRangeOr(archive.ReadInt32(), -1, kLastEncoding, -1);
    document.firstColumn = archive.ReadInt32();
    document.lastColumn = archive.ReadInt32();
    document.firstLine = archive.ReadInt32();
    document.lastLine = archive.ReadInt32();
    document.topLine = archive.ReadInt32();
    document.leftColumn = archive.ReadInt32();
    return document;
}

// Breakpoints name their file by entry index. The project file lists the
// entries as a tree, and reading it numbers them in that order, so the
// indexes are written as they will be after the project is read again.
void StoreBreakpoints(Archive& archive, const CProject& project) {
    // The tree order maps new index to old, and the loop inverts it. With four entries and the
    // order 0, 2, 1, readBackIndex becomes 0, 2, 1, -1: a breakpoint on entry 2 is stored with 1,
    // and one on entry 3 is dropped.
    const QList<int> order = project.GetTreeOrder();
    QList<int> readBackIndex(project.GetEntryCount(), -1);
    for (int k = 0; k < order.size(); ++k)
        readBackIndex[order[k]] = k;
    QList<BREAKINFO> kept;
    for (const BREAKINFO& breakpoint : project.Breakpoints()) {
        // A breakpoint on an entry that the project file does not list
        // would land on another file.
        if (breakpoint.file < 0 || breakpoint.file >= readBackIndex.size() || readBackIndex[breakpoint.file] < 0)
            continue;
        BREAKINFO stored = breakpoint;
        stored.file = readBackIndex[breakpoint.file];
        kept.append(stored);
    }
    // The count precedes the records, so the list had to be filtered first. The id is not written;
    // loading sets it to 0.
    archive << int32_t(kept.size());
    for (const BREAKINFO& breakpoint : kept)
        archive << breakpoint.file << breakpoint.line << breakpoint.enabled << breakpoint.flags
                << breakpoint.expression;
}

void LoadBreakpoints(Archive& archive, CProject& project) {
    const int count = archive.ReadRecordCount(kMinBreakpointBytes, "Breakpoint");
    for (int i = 0; i < count; ++i) {
        BREAKINFO breakpoint;
        // The whole record is read before its entry index is judged, so a dropped breakpoint still
        // leaves the archive at the start of the next one.
        breakpoint.file = archive.ReadInt32();
        breakpoint.line = archive.ReadInt32();
        breakpoint.enabled = archive.ReadInt32();
        breakpoint.flags = archive.ReadInt32();
        breakpoint.expression = archive.ReadString();
        breakpoint.id = 0;
        // One that names no entry of this project cannot be placed.
        if (breakpoint.file >= 0 && breakpoint.file < project.GetEntryCount())
            project.Breakpoints().append(breakpoint);
    }
}

// Writes no count. The caller does that first, in the form its reader expects: WriteCount for
// bookmarks, a plain 32-bit value for parts.
void StoreStrings(Archive& archive, const QStringList& texts) {
    for (const QString& text : texts)
        archive << text;
}

}  // namespace

// columnBlock is compared although the archive does not carry it, so a document with a non-zero
// value differs from its reloaded copy.
bool DocViewArrtibute::operator==(const DocViewArrtibute& other) const {
    return path == other.path && firstLine == other.firstLine && firstColumn == other.firstColumn &&
           lastLine == other.lastLine && lastColumn == other.lastColumn && columnBlock == other.columnBlock &&
           topLine == other.topLine && leftColumn == other.leftColumn && documentType == other.documentType &&
           encoding == other.encoding;
}

void StoreDesktop(Archive& archive, const CProject& project, DesktopPeers& peers) {
    QList<DocViewArrtibute> documents;
    // This call also fills the list, so it has to come before the size is written.
    const int active = peers.CollectViewAttributes(documents);
    archive << kDesktopFileMagic << int32_t(active) << int32_t(documents.size());
    for (const DocViewArrtibute& document : documents)
        StoreDocument(archive, document);

    StoreBreakpoints(archive, project);

    const QList<WatchedExpression> watches = peers.GetWatches();
    archive << int32_t(watches.size());
    for (const WatchedExpression& watch : watches)
        archive << int32_t(0) << watch.checkState << watch.expression;

    archive << int32_t(project.TaskGroups().size());
    for (const UserTaskGroup& group : project.TaskGroups()) {
        archive << group.name;
        archive.WriteCount(group.ids.size());
        for (int32_t id : group.ids)
            archive << id;
    }
    archive << int32_t(project.GetActiveTaskGroupIndex());

    archive.WriteCount(project.Bookmarks().size());
    StoreStrings(archive, project.Bookmarks());

    const QStringList parts = peers.GetParts();
    archive << int32_t(parts.size());
    StoreStrings(archive, parts);

    archive << project.GetTraceBaseName() << int32_t(project.GetActiveConfigurationIndex());
}

void LoadDesktop(Archive& archive, CProject& project, DesktopPeers& peers) {
    // The magic has been checked by the caller.
    const int32_t active = archive.ReadInt32();
    const int documentCount = archive.ReadRecordCount(kMinDocumentBytes, "Document");
    QList<DocViewArrtibute> documents;
    for (int i = 0; i < documentCount; ++i)
        documents.append(LoadDocument(archive));
    // Without documents the range is empty and the active index passed on is 0.
    peers.RestoreViewAttributes(documents, InRangeOr(active, 0, documents.size() - 1, 0));

    LoadBreakpoints(archive, project);

    const int watchCount = archive.ReadRecordCount(kMinWatchBytes, "Watched expression");
    for (int i = 0; i < watchCount; ++i) {
        archive.ReadInt32();  // reserved
        WatchedExpression watch;
        watch.checkState = InRangeOr(archive.ReadInt32(), 0, kLastCheckState, 0);
        watch.expression = archive.ReadString();
        peers.AddWatch(watch);
    }

    const int groupCount = archive.ReadRecordCount(kMinTaskGroupBytes, "Task group");
    // Checked before the resize, so too large a count leaves the project's groups as they were.
    if (groupCount > kMaxUserTaskGroups)
        throw ArchiveError(ArchiveError::BadValue,
                           QStringLiteral("%1 task groups are more than a project holds").arg(groupCount));
    QList<UserTaskGroup>& groups = project.TaskGroups();
    groups.resize(groupCount);
    for (UserTaskGroup& group : groups) {
        group.name = archive.ReadString();
        const uint64_t idCount = archive.ReadCount(4);
        // The resize keeps groups that already exist, and their old ids would otherwise stay in
        // front of the ones read.
        group.ids.clear();
        for (uint64_t k = 0; k < idCount; ++k)
            group.ids.append(archive.ReadInt32());
    }
    // With three groups, -1 to 2 are accepted and any other value becomes -1. With no groups the
    // result is always -1.
    project.SetActiveTaskGroupIndex(InRangeOr(archive.ReadInt32(), -1, groupCount - 1, -1));

    const uint64_t bookmarkCount = archive.ReadCount(kMinStringBytes);
    QStringList bookmarks;
    for (uint64_t i = 0; i < bookmarkCount; ++i)
        bookmarks.append(archive.ReadString());
    project.Bookmarks() = bookmarks;

    const int partCount = archive.ReadRecordCount(kMinStringBytes, "Part");
    for (int i = 0; i < partCount; ++i)
        peers.AddPart(archive.ReadString());

    project.SetTraceBaseName(archive.ReadString());
    project.SetActiveConfiguration(archive.ReadInt32());
}

QByteArray CProject::GetDesktopText(DesktopPeers& peers) const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive archive(buffer, Archive::Store, 4096);
    StoreDesktop(archive, *this, peers);
    // Moves what the archive still holds into the buffer; without it the bytes copied next could
    // lack the end.
    archive.Flush();
    return buffer.data();
}

bool CProject::WriteDesktopFile(DesktopPeers& peers, QString* error) const {
    const QString path = PathInDirectory(GetDesktopFileName());
    const QByteArray text = GetDesktopText(peers);
    // The content is complete in memory before the file is touched. If writing fails, the parts
    // pane keeps its list.
    const bool written = WriteFileAtomically(
        path, [&text](QIODevice& device) { device.write(text); }, error);
    // The parts pane is emptied once its list is in the file.
    if (written)
        peers.ClearParts();
    return written;
}

// Returns false when the file is absent, cannot be opened or does not start with the magic number;
// content that fails later raises ArchiveError instead.
bool CProject::ReadDesktopFile(DesktopPeers& peers) {
    // Loading appends breakpoints and watches to what is there, so the old ones go first. This
    // happens even when no desktop file is found.
    breakpoints_.clear();
    bookmarks_.clear();
    peers.ClearWatches();

    const QString path = PathInDirectory(GetDesktopFileName());
    if (!IsRegularFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Archive archive(file, Archive::Load, 4096);
    int32_t magic = 0;
    // The size test runs first, so a file under four bytes gives false without a read. The comma
    // expression then consumes the magic, leaving the archive where LoadDesktop begins.
    if (archive.BytesLeft() < 4 || (archive >> magic, magic != kDesktopFileMagic))
        return false;

    peers.BeginLoading();
    try {
        LoadDesktop(archive, *this, peers);
    } catch (const ArchiveError& e) {
        // Keeps the cause and puts the path in front of the text, since the archive's own message
        // is made without it.
        throw ArchiveError(e.GetCause(), path + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    peers.EndLoading();
    return true;
}
