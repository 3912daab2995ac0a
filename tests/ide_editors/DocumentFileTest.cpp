// A source document and its file: opening in a given or detected encoding,
// saving back, the comparison with the file on disk, Save As and Save A
// Copy, the watch around them, and failures that leave file and document
// as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "CaseNames.h"
#include "DocumentTestSupport.h"
#include "FullDisk.h"
#include "TempDir.h"
#include "platform/UserPrompts.h"

namespace {

// Stands in for the user and the file watch. The handlers record what the document asks in
// messages, watchCalls and requests, and reply from answer, answerEncoding and messageAnswer as
// these stand at the moment of the call, so a test can change the reply between two saves.
class DocumentFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](const QString& text, unsigned, int*) {
            messages << text;
            return messageAnswer;
        });
        CSimpleDocument::SetWatchHandler([this](CSimpleDocument& document, bool on) {
            watchCalls.push_back({&document, on});
        });
        CSimpleDocument::SetSaveAsPrompt([this](SaveAsRequest& request) {
            // Recorded before the reply is filled in, so requests keeps what the document offered,
            // not what was chosen.
            requests.push_back(request);
            if (answer.isEmpty())
                return false;
            request.chosenName = answer;
            request.encoding = answerEncoding < 0 ? request.encoding : answerEncoding;
            return true;
        });
    }
    // The handlers hold a pointer to this fixture and are set on no single document, so they must
    // be gone before the fixture is. A document local to a test body is destroyed earlier and
    // still reaches the watch handler.
    void TearDown() override {
        SetMessageBoxHandler({});
        CSimpleDocument::SetWatchHandler({});
        CSimpleDocument::SetSaveAsPrompt({});
    }

    QString Write(const char* name, const QByteArray& bytes) {
        return QString::fromStdString(folder.Write(name, bytes.toStdString()));
    }
    QString PathOf(const char* name) const { return QString::fromStdString(folder.File(name)); }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        // The marker keeps a file that cannot be read apart from an empty one, which gives an
        // empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    TempDir folder;
    QStringList messages;
    std::vector<std::pair<CSimpleDocument*, bool>> watchCalls;
    std::vector<SaveAsRequest> requests;
    QString answer;            // the name the Save As dialog gives; empty: Cancel
    int answerEncoding = -1;   // the encoding it picks; -1: the one offered
    int messageAnswer = IDOK;  // the button that closes a message box
};

TEST_F(DocumentFileTest, OpensInTheDetectedEncodingAndSavesBackTheSameBytes) {
    // The UTF-16 texts give their length because they contain NULs, where a plain string would
    // end. The first is written as two literals since the a after \xFE would otherwise be read as
    // a hex digit. A line break at the end gives one more, empty line, and an empty file has one
    // empty line.
    const struct {
        const char* name;
        QByteArray bytes;
        int encoding;
        QStringList lines;
        int type;
    } cases[] = {
        {"a.hop", "x = 1\r\ny\r\n", ENCODING_ANSI, {"x = 1", "y", ""}, DOCTYPE_VELIX},
        {"b.for", "\x8F\xE0\xA8\n", ENCODING_OEM, {"При", ""}, DOCTYPE_FORTRAN},
        {"c.c", "\xEF\xBB\xBF\xD0\x96\nz", ENCODING_UTF8, {"Ж", "z"}, DOCTYPE_C},
        {"d.txt",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0",
                    8),
         ENCODING_UTF16,
         {"a", ""},
         DOCTYPE_TEXT},
        {"e.ref", QByteArray("\xFE\xFF\0b", 4), ENCODING_UTF16BE, {"b"}, DOCTYPE_REFAL},
        {"empty.hin", "", ENCODING_ANSI, {""}, DOCTYPE_VELIX},
    };
    for (const auto& c : cases) {
        const QString path = Write(c.name, c.bytes);
        CSourceDocument document;
        // From the second case on, the record still holds the call made when the previous document
        // was destroyed.
        watchCalls.clear();
        ASSERT_TRUE(document.OnOpenDocument(path)) << c.name;
        EXPECT_EQ(document.GetEncoding(), c.encoding) << c.name;
        EXPECT_EQ(Lines(document), c.lines) << c.name;
        EXPECT_EQ(document.GetDocType(), c.type) << c.name;
        EXPECT_EQ(document.GetTitle(), QString::fromUtf8(c.name));
        EXPECT_EQ(document.GetShownLineCount(), c.lines.size());
        EXPECT_FALSE(document.IsModified());
        EXPECT_FALSE(document.HasChangedOnDisk()) << c.name;
        EXPECT_EQ(watchCalls, (std::vector<std::pair<CSimpleDocument*, bool>>{{&document, true}}));

        // With the file gone, the bytes compared below can only come from the save.
        QFile::remove(path);
        watchCalls.clear();
        ASSERT_TRUE(document.DoFileSave()) << c.name;
        EXPECT_EQ(Read(path).toHex(), c.bytes.toHex()) << c.name;
        // The document's own write happens outside the watch.
        EXPECT_EQ(watchCalls, (std::vector<std::pair<CSimpleDocument*, bool>>{{&document, false}, {&document, true}}));
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DocumentFileTest, OpensInTheEncodingAskedFor) {
    // F6 C1 is Жа in KOI8-R, but nothing in the two bytes says so; detection takes them for ANSI,
    // which the second open shows.
    const QString path = Write("k.txt", "\xF6\xC1");
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path, ENCODING_KOI8R));
    EXPECT_EQ(document.GetEncoding(), ENCODING_KOI8R);
    EXPECT_EQ(Lines(document), QStringList{"Жа"});
    // A reload without a request detects again.
    ASSERT_TRUE(document.OnOpenDocument(path));
    EXPECT_EQ(document.GetEncoding(), ENCODING_ANSI);
}

TEST_F(DocumentFileTest, FailedOpenLeavesAnEmptyDocumentAndTellsTheUser) {
    // A folder with the name of a source exists but cannot be read as a file, a different way to
    // fail from a missing name.
    QDir(QString::fromStdString(folder.Path())).mkdir("sub.hop");
    for (const char* name : {"sub.hop", "missing.hop"}) {
        CSourceDocument document;
        // Gives the document text and an undo step, so the checks show that a failed open discards
        // both.
        document.Edit(TextPosition(0, 0), "old", EDIT_TYPING);
        messages.clear();
        EXPECT_FALSE(document.OnOpenDocument(PathOf(name))) << name;
        EXPECT_EQ(Lines(document), QStringList{""});
        EXPECT_FALSE(document.CanUndo());
        ASSERT_EQ(messages.size(), 1) << name;
        EXPECT_TRUE(messages[0].startsWith("Failed to open document")) << messages[0].toStdString();
    }
}

TEST_F(DocumentFileTest, ComparesTheFileLineByLine) {
    const struct {
        QByteArray file;
        bool changed;
    } cases[] = {
        {"a\r\nb", false}, {"a\nb", false},       {"a\r\nb\r\n", true}, {"a\r\nc", true},
        {"a", true},       {"a\r\nb\r\nc", true}, {"", true},
    };
    CSourceDocument document;
    for (const auto& c : cases) {
        const QString path = Write("cmp.txt", c.file);
        ASSERT_TRUE(document.OnOpenDocument(path));
        // The document's lines are set to a and b whatever was read, so the answer depends on
        // comparing contents with the disk. A file that ends in a line break has a third, empty
        // line and so differs.
        SetLines(document, {"a", "b"});
        EXPECT_EQ(document.HasChangedOnDisk(), c.changed) << c.file.toStdString();
    }
    SetLines(document, {"a", "b", ""});
    Write("cmp.txt", "a\r\nb\r\n");
    EXPECT_FALSE(document.HasChangedOnDisk());
    SetLines(document, {""});
    Write("cmp.txt", "");
    EXPECT_FALSE(document.HasChangedOnDisk());
    QFile::remove(PathOf("cmp.txt"));
    EXPECT_FALSE(document.HasChangedOnDisk());  // a file that cannot be read counts as unchanged
}

// Ways a save can fail; each leaves the file and the document as they were.
enum class Failure { PathIsAFolder, FolderMissing, CharacterNotInTheEncoding, DiskFull };

// Gives gtest a readable name for the parameter. There is no default label, so a compiler that
// warns about unhandled enumerators points here when one is added.
void PrintTo(Failure failure, std::ostream* out) {
    switch (failure) {
    case Failure::DiskFull: *out << "DiskFull"; return;
    case Failure::PathIsAFolder: *out << "PathIsAFolder"; return;
    case Failure::FolderMissing: *out << "FolderMissing"; return;
    case Failure::CharacterNotInTheEncoding: *out << "CharacterNotInTheEncoding"; return;
    }
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside that of DocumentFileTest.
class FailedSaveTest : public DocumentFileTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedSaveTest, LeavesTheDocumentModifiedAndTheFileUnchanged) {
    // Two pages and a bit, so that a disk with one page free takes part of it.
    QByteArray saved = "saved\r\n";
    // Starting from 7 bytes, 458 lines of 18 bytes bring it to 8251, which is 59 more than two
    // pages of 4096.
    while (saved.size() < 8240)
        saved += "      x = y + 1.\r\n";
    FullDisk disk(folder.Path());
    const QString path = Write("f.txt", saved);
    // Filled only after the first version is written, which itself needs more than the one page
    // left.
    if (GetParam() == Failure::DiskFull)
        disk.Fill(4096);
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path, ENCODING_KOI8R));
    // KOI8-R has no euro sign, so that text cannot be encoded; the exclamation mark can, and
    // leaves the failure to the path or the disk.
    document.Edit(TextPosition(0, 5), GetParam() == Failure::CharacterNotInTheEncoding ? "€" : "!", EDIT_TYPING);
    ASSERT_TRUE(document.IsModified());
    // The disk and encoding cases save over the original, where a half-done write would destroy
    // it; the other two aim at a path that cannot be written.
    QString target = path;
    if (GetParam() == Failure::PathIsAFolder) {
        target = PathOf("folder.txt");
        QDir(QString::fromStdString(folder.Path())).mkdir("folder.txt");
    } else if (GetParam() == Failure::FolderMissing) {
        target = PathOf("nowhere/f.txt");
    }

    EXPECT_FALSE(document.DoSave(target, true));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.GetTitle(), "f.txt*");
    EXPECT_EQ(document.GetPathName(), path);
    EXPECT_EQ(Read(path), saved);
    // Hidden must be named, as entryList otherwise leaves out files whose names begin with a dot.
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList({"*velix*"}, QDir::Files | QDir::Hidden),
              QStringList{});  // no temporary file left behind
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Failed to save document " + target)) << messages[0].toStdString();
    if (GetParam() == Failure::DiskFull) {
        // A write can fail for want of space or against a file size limit, and the system words
        // the two differently.
        EXPECT_TRUE(messages[0].contains("No space left on device") || messages[0].contains("File too large"))
            << messages[0].toStdString();
    }
    // The saved point is still the text on disk.
    document.Undo(1);
    EXPECT_FALSE(document.IsModified());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Failures, FailedSaveTest,
                         ::testing::Values(Failure::PathIsAFolder, Failure::FolderMissing,
                                           Failure::CharacterNotInTheEncoding, Failure::DiskFull),
                         PrintedCaseName());

TEST_F(DocumentFileTest, SaveAsProposesANameFromTheTitle)
{
    // The proposal is what follows the last blank, #, ; or / of the title, and .hop is added when
    // that has no extension: x#y;z gives z and then z.hop, while b.txt stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"New document", "document.hop"}, {"a b.txt", "b.txt"}, {"x#y;z", "z.hop"}, {"dir/f", "f.hop"}};
    for (const auto& [title, proposed] : cases) {
        CSourceDocument document;
        document.SetTitle(QString::fromUtf8(title));
        requests.clear();
        // True means the command was handled, even though the dialog was cancelled; the save
        // itself reports a cancel as false, as DoSave does in the next test.
        EXPECT_TRUE(document.OnCommand(ID_FILE_SAVE)); // cancelled: no name given
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].initialName, QString::fromUtf8(proposed));
        EXPECT_TRUE(requests[0].replace);
        EXPECT_EQ(requests[0].filterIds, (QList<int>{139, 327, 140, 146, 141, 142, 145}));
    }
}
// clang-format on

TEST_F(DocumentFileTest, SaveAsTakesTheNameEncodingAndType) {
    CSourceDocument document;
    document.SetTitle("Untitled");
    document.Edit(TextPosition(0, 0), "Ж", EDIT_TYPING);
    EXPECT_FALSE(document.DoSave(QString(), true));  // cancelled
    EXPECT_TRUE(document.IsModified());

    answer = PathOf("new.f90");
    answerEncoding = ENCODING_KOI8R;
    ASSERT_TRUE(document.DoSave(QString(), true));
    // The single byte F6 is Ж in KOI8-R, and the file gets no line break that the text did not
    // have.
    EXPECT_EQ(Read(answer), QByteArray("\xF6"));
    EXPECT_EQ(document.GetPathName(), answer);
    EXPECT_EQ(document.GetTitle(), "new.f90");
    EXPECT_EQ(document.GetEncoding(), ENCODING_KOI8R);
    EXPECT_EQ(document.GetDocType(), DOCTYPE_FORTRAN);
    EXPECT_FALSE(document.IsModified());
}

// A new text is written as Linux keeps texts: UTF-8 without a byte-order
// mark, lines broken by LF; in UTF-16 the mark stays, which a reader needs.
TEST_F(DocumentFileTest, ANewTextIsUtf8WithoutAMarkAndWithLf) {
    // Ж is D0 96 in UTF-8, 16 04 in UTF-16 and C6 in ANSI. The UTF-16 bytes number 10: the mark,
    // then four characters of two bytes.
    const struct {
        int encoding;  // chosen in Save As; -1 keeps the one offered
        QByteArray bytes;
    } cases[] = {
        {-1, "\xD0\x96\n\tx"},
        {ENCODING_UTF16, QByteArray("\xFF\xFE\x16\x04\n\0\t\0x\0", 10)},
        {ENCODING_ANSI, "\xC6\n\tx"},
    };
    for (const auto& c : cases) {
        CSourceDocument document;
        document.SetTitle("text1");
        EXPECT_EQ(document.GetEncoding(), ENCODING_UTF8);
        // The inserted text has CR LF, yet the expected bytes have LF alone: the document's line
        // break decides, not the text's.
        document.Edit(TextPosition(0, 0), QStringLiteral("Ж\r\n\tx"), EDIT_TYPING);
        answer = PathOf("new.hop");
        answerEncoding = c.encoding;
        ASSERT_TRUE(document.DoFileSave());
        EXPECT_EQ(Read(answer).toHex(), c.bytes.toHex()) << c.encoding;
        // Saved again, the file keeps that form.
        document.Edit(TextPosition(1, 2), QStringLiteral("y"), EDIT_TYPING);
        ASSERT_TRUE(document.DoFileSave());
        // The y goes at the very end, so the earlier bytes must be an unchanged prefix; a second
        // mark or another line break would show here.
        EXPECT_EQ(Read(answer).left(c.bytes.size()).toHex(), c.bytes.toHex()) << c.encoding;
        QFile::remove(answer);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// A file with a NUL byte near its start is binary: it opens read-only with a
// warning, no command writes it, and a copy gets its bytes unchanged.
TEST_F(DocumentFileTest, ABinaryFileOpensReadOnlyAndNoCommandRewritesIt) {
    QByteArray bytes(
        "\x7F"
        "ELF\x02\x01\x01\x00\x00\x00\n\r\r\n\n\r\xFF\xD0\x96 text\n",
        24);
    // The 300 bytes run through all 256 values and then 0 to 43 again, so the copy is checked with
    // each possible byte value.
    for (int i = 0; i < 300; ++i)
        bytes += char(i % 256);
    const QString path = Write("prog", bytes);
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    EXPECT_TRUE(document.IsBinary());
    EXPECT_TRUE(document.IsReadOnly());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(path));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("binary file"))) << messages[0].toStdString();
    EXPECT_FALSE(document.HasChangedOnDisk());
    for (const int command : {ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
        bool enabled = true;
        ASSERT_TRUE(document.UpdateCommand(command, enabled));
        EXPECT_FALSE(enabled) << command;
    }
    document.Edit(TextPosition(0, 0), QStringLiteral("typed"), EDIT_TYPING);
    // A name is ready, so a dialog that did appear would go through and be recorded; the empty
    // requests below thus show that none was opened.
    answer = PathOf("other");
    for (const int command : {ID_FILE_SAVE, ID_FILE_SAVE_AS})
        EXPECT_TRUE(document.OnCommand(command));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(document.SaveModifiedBeforeClose()) << "nothing to ask about";
    answer = PathOf("copy");
    ASSERT_TRUE(document.OnCommand(ID_FILE_SAVE_COPY_AS));
    EXPECT_EQ(Read(answer).toHex(), bytes.toHex());
    EXPECT_EQ(Read(path).toHex(), bytes.toHex());

    // Once the file holds text it is a text again.
    QFile::remove(path);
    Write("prog", "now a text\n");
    messages.clear();
    ASSERT_TRUE(document.OnOpenDocument(path));
    EXPECT_FALSE(document.IsBinary());
    EXPECT_FALSE(document.IsReadOnly());
    EXPECT_TRUE(messages.isEmpty());
}

// A save over a file that another program wrote since it was read asks
// first; No leaves the file as the other program left it.
TEST_F(DocumentFileTest, ASaveOverAFileChangedOutsideAsksFirst) {
    const QString path = Write("w.hop", "mine\n");
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    document.Edit(TextPosition(0, 4), QStringLiteral(" edited"), EDIT_TYPING);
    ASSERT_TRUE(document.DoFileSave());
    EXPECT_TRUE(messages.isEmpty()) << "the document's own file, unchanged since it was read";
    document.Edit(TextPosition(0, 0), QStringLiteral("more "), EDIT_TYPING);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("a line from outside\n");
    }
    const QByteArray outside = Read(path);
    messageAnswer = IDNO;
    // A refused save returns false and leaves the document modified, so the edits can still be
    // saved by the next attempt.
    EXPECT_FALSE(document.DoFileSave());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("has been changed by another program since it was read")));
    EXPECT_EQ(Read(path), outside);
    EXPECT_TRUE(document.IsModified());
    messageAnswer = IDYES;
    ASSERT_TRUE(document.DoFileSave());
    // Yes writes the document's text whole; the line from outside is gone, not merged.
    EXPECT_EQ(Read(path), QByteArray("more mine edited\n"));
    EXPECT_FALSE(document.IsModified());
    // A copy elsewhere asks nothing.
    messages.clear();
    answer = PathOf("copy.hop");
    ASSERT_TRUE(document.SaveCopy());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DocumentFileTest, SaveAsInAnotherEncodingWritesItsMark) {
    const QString path = Write("u.txt", "\xD0\x96\n");  // UTF-8 without a mark
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path, ENCODING_UTF8));
    ASSERT_TRUE(document.DoFileSave());
    EXPECT_EQ(Read(path), QByteArray("\xD0\x96\n"));
    answer = PathOf("u16.txt");
    answerEncoding = ENCODING_UTF16;
    ASSERT_TRUE(document.OnCommand(ID_FILE_SAVE_AS));
    // The mark FF FE, then Ж as 16 04 and the line break as 0A 00. The plain save that follows
    // keeps both mark and encoding, as the UTF-8 file above kept having none.
    EXPECT_EQ(Read(answer).toHex(), QByteArray("\xFF\xFE\x16\x04\n\0", 6).toHex());
    ASSERT_TRUE(document.DoFileSave());
    EXPECT_EQ(Read(answer).toHex(), QByteArray("\xFF\xFE\x16\x04\n\0", 6).toHex());
}

TEST_F(DocumentFileTest, SavingACopyLeavesTheDocumentAsItWas) {
    const QString path = Write("orig.hop", "a");
    CSourceDocument document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    document.Edit(TextPosition(0, 1), "b", EDIT_TYPING);
    answer = PathOf("copy.hop");
    answerEncoding = ENCODING_UTF16BE;
    ASSERT_TRUE(document.OnCommand(ID_FILE_SAVE_COPY_AS));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].replace);
    EXPECT_EQ(requests[0].initialName, path);
    // Big-endian with its mark, and b is in it: the copy takes the text in memory, with the
    // unsaved edit, while the original keeps a alone.
    EXPECT_EQ(Read(answer), QByteArray("\xFE\xFF\0a\0b", 6));
    EXPECT_EQ(Read(path), QByteArray("a"));
    EXPECT_EQ(document.GetPathName(), path);
    EXPECT_EQ(document.GetTitle(), "orig.hop*");
    EXPECT_EQ(document.GetEncoding(), ENCODING_ANSI);
    EXPECT_TRUE(document.IsModified());
    document.Undo(1);
    EXPECT_FALSE(document.IsModified());  // the saved point is still the file
}

TEST_F(DocumentFileTest, ReadOnlyDocumentIsNotSaved) {
    CSourceDocument document;
    document.SetDocType(DOCTYPE_OUTPUT);
    answer = PathOf("out.txt");
    // The command counts as handled, so true comes back although nothing is saved.
    EXPECT_TRUE(document.OnCommand(ID_FILE_SAVE));
    EXPECT_TRUE(document.OnCommand(ID_FILE_SAVE_AS));
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(document.OnCommand(ID_EDIT_UNDO));  // the views' command
}

TEST_F(DocumentFileTest, TheWatchIsLeftOnDestruction) {
    const QString path = Write("w.hop", "");
    {
        CSourceDocument document;
        ASSERT_TRUE(document.OnOpenDocument(path));
        // Drops the call made by opening, so what remains comes from the destructor at the end of
        // the block.
        watchCalls.clear();
    }
    ASSERT_EQ(watchCalls.size(), 1u);
    EXPECT_FALSE(watchCalls[0].second);
}

}  // namespace
