// Atomic writes, deletion outcomes and lookup without regard to case.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <stdexcept>

#include "FullDisk.h"
#include "QtText.h"
#include "TempDir.h"
#include "platform/Files.h"

namespace {

// The filler gets an open device and only writes to it. Opening, replacing the target and
// reporting through the error pointer are left to WriteFileAtomically.
TEST(FilesTest, AtomicWriteReplacesTheFile) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", "old");
    QString error;
    EXPECT_TRUE(WriteFileAtomically(
        Q(path), [](QIODevice& d) { d.write("new"); }, &error));
    EXPECT_EQ(dir.Read("a.txt"), "new");
}

TEST(FilesTest, AtomicWriteKeepsPermissionsAndWritesThroughALink) {
    TempDir dir;
    const QString path = Q(dir.Write("a.txt", "old"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QFile::link(path, Q(dir.File("link.txt"))));
    EXPECT_TRUE(WriteFileAtomically(Q(dir.File("link.txt")), [](QIODevice& d) { d.write("new"); }));
    EXPECT_EQ(dir.Read("a.txt"), "new");
    EXPECT_TRUE(QFileInfo(Q(dir.File("link.txt"))).isSymLink());
    // Qt can also report the bits of the current user next to those of the owner, so chosen bits
    // are tested instead of comparing the whole set.
    const QFileDevice::Permissions kept = QFile::permissions(path);
    EXPECT_TRUE(kept.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(kept & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST(FilesTest, OpensOnlyRegularFilesForReading) {
    TempDir dir;
    // Each call gets a QFile of its own, so that a file opened by an earlier call cannot influence
    // the next result.
    QFile file;
    QString error;
    EXPECT_TRUE(OpenRegularFileForReading(file, Q(dir.Write("a.txt", "x")), &error));
    QFile folder;
    EXPECT_FALSE(OpenRegularFileForReading(folder, Q(dir.Path()), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile missing;
    EXPECT_FALSE(OpenRegularFileForReading(missing, Q(dir.File("none")), &error));
}

TEST(FilesTest, FailedWriteKeepsTheOldContent) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", "old");
    // An exception from the filler passes through to the caller. What was written before it must
    // not reach a.txt, so "partial" is not seen there.
    EXPECT_THROW(WriteFileAtomically(Q(path),
                                     [](QIODevice& d) {
                                         d.write("partial");
                                         throw std::runtime_error("disk full");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(dir.Read("a.txt"), "old");
    QString error;
    // Missing parent folders are not created. The empty filler cannot fail, so the false result
    // and the error text come from the path alone.
    EXPECT_FALSE(WriteFileAtomically(
        Q(dir.File("no/such/b.txt")), [](QIODevice&) {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A filler that does not look at what its writes return, as most do: the
// write itself notices that the disk took only part of the content.
TEST(FilesTest, AFullDiskFailsTheWriteAndKeepsTheOldContent) {
    TempDir dir;
    FullDisk disk(dir.Path());
    // The old text has to be written before the disk is filled. Old and new content differ in
    // letter and in length (8240 and 8249 bytes), so a mixture of both would be noticed.
    const std::string old(8240, 'o');
    const std::string path = dir.Write("a.txt", old);
    disk.Fill(4096);
    QString error;
    EXPECT_FALSE(WriteFileAtomically(
        Q(path), [](QIODevice& d) { d.write(QByteArray(8249, 'n')); }, &error));
    // Two system errors are accepted, one for a disk without room and one for a file above the
    // size limit.
    EXPECT_TRUE(error == "No space left on device" || error == "File too large") << error.toStdString();
    EXPECT_EQ(dir.Read("a.txt"), old);
    // A failed write must also remove its temporary file. QDir::Hidden makes the listing include
    // names that begin with a dot.
    EXPECT_EQ(QDir(Q(dir.Path())).entryList({"*velix-*"}, QDir::Files | QDir::Hidden), QStringList{});
}

TEST(FilesTest, DeletionTellsMissingFileFromMissingFolder) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", "x");
    EXPECT_EQ(DeleteFileAt(Q(path)), DeleteOutcome::Deleted);
    EXPECT_FALSE(dir.Exists("a.txt"));
    EXPECT_EQ(DeleteFileAt(Q(path)), DeleteOutcome::FileMissing);
    EXPECT_EQ(DeleteFileAt(Q(dir.File("nofolder/a.txt"))), DeleteOutcome::FolderMissing);
    // Here the parent exists but is a regular file, which counts as a missing folder too.
    dir.Write("plain", "x");
    EXPECT_EQ(DeleteFileAt(Q(dir.File("plain/a.txt"))), DeleteOutcome::FolderMissing);
    // The path exists but is a folder, so it is neither deleted nor reported as missing.
    EXPECT_EQ(DeleteFileAt(Q(dir.Path())), DeleteOutcome::Failed);
}

TEST(FilesTest, FindsAFileWhoseNameDiffersInCase) {
    TempDir dir;
    dir.Write("Main.HOP", "x");
    // The answer carries the spelling found on disk, not the one asked for. If nothing matches, or
    // the folder itself is missing, the answer is empty.
    EXPECT_EQ(FindPathIgnoringCase(Q(dir.File("main.hop"))), Q(dir.File("Main.HOP")));
    EXPECT_EQ(FindPathIgnoringCase(Q(dir.File("Main.HOP"))), Q(dir.File("Main.HOP")));
    EXPECT_TRUE(FindPathIgnoringCase(Q(dir.File("other.hop"))).isEmpty());
    EXPECT_TRUE(FindPathIgnoringCase(Q(dir.File("x/main.hop"))).isEmpty());
    EXPECT_TRUE(IsRegularFile(Q(dir.File("Main.HOP"))));
    EXPECT_FALSE(IsRegularFile(Q(dir.Path())));
}

}  // namespace
