// The watch for changes made by other programs, as a user meets it: a file
// written in place or replaced through a rename is offered for reloading
// once a view of it has the focus, the environment's own save never asks,
// and the answers and the standing option are kept as the editor promises.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <memory>

#include "Ceiling.h"
#include "DocumentTestSupport.h"
#include "ReadFile.h"
#include "TempDir.h"
#include "editors/EditorOptions.h"
#include "editors/FileChangeWatcher.h"
#include "platform/Messages.h"
#include "platform/UserPrompts.h"

namespace {

class FocusView : public RecordingView {
public:
    bool HasKeyboardFocus() const override { return focused; }
    bool focused = false;
};

// Stands in for the main window: checks the documents that are still open.
class FrameStandIn : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != FrameMessage::EventType())
            return QObject::event(event);
        auto& message = static_cast<FrameMessage&>(*event);
        if (message.GetMessage() != WM_FILE_CHANGED)
            return true;
        auto* document = reinterpret_cast<CSimpleDocument*>(message.GetWParam());
        if (std::find(open.begin(), open.end(), document) != open.end())
            document->CheckExternalChange(message.GetLParam() != 0);
        return true;
    }
    std::vector<CSimpleDocument*> open;
};

class FileChangeWatcherTest : public ::testing::Test {
protected:
    FileChangeWatcherTest() {
        watcher = std::make_unique<CFileChangeWatcher>();
        watcher->Install();
        SetMainFrameReceiver(&frame);
        SetMessageBoxHandler([this](const QString& text, unsigned, int* dontAsk) {
            questions << text;
            if (dontAsk)
                *dontAsk = tick;
            return text.contains(QStringLiteral("changes that are not saved")) ? modifiedAnswer : answer;
        });
        options = GetEditorOptions();
    }
    ~FileChangeWatcherTest() override {
        SetEditorOptions(options);
        SetMessageBoxHandler({});
        SetMainFrameReceiver(nullptr);
        documents.clear();
        watcher.reset();
    }

    // Opens a file as the environment does, with one view.
    CSourceDocument& Open(const char* name, const char* text, bool focused = true, int encoding = ENCODING_AUTO) {
        const QString path = QString::fromStdString(folder.Write(name, text));
        documents.push_back(std::make_unique<CSourceDocument>());
        views.push_back(std::make_unique<FocusView>());
        CSourceDocument& document = *documents.back();
        document.AddView(views.back().get());
        views.back()->focused = focused;
        EXPECT_TRUE(document.OnOpenDocument(path, encoding));
        frame.open.push_back(&document);
        return document;
    }
    static FocusView& ViewOf(CSourceDocument& document) { return *static_cast<FocusView*>(document.GetViews()[0]); }

    void WriteInPlace(const char* name, const char* text) {
        QFile file(QString::fromStdString(folder.File(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Writes a new file beside it and renames it over the old one.
    void ReplaceThroughRename(const char* name, const char* text) {
        const std::string temporary = folder.Write(std::string(name) + ".new", text);
        ASSERT_EQ(std::rename(temporary.c_str(), folder.File(name).c_str()), 0);
    }

    std::string Bytes(const char* name) const { return ReadFile(folder.File(name)); }

    // Lets the notifications and the messages they post arrive.
    void Settle(int milliseconds = 400) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    // Waits until the number of questions reaches `count` (the scaled
    // ceiling only ends a hang).
    void WaitForQuestions(qsizetype count) {
        QElapsedTimer timer;
        timer.start();
        const qint64 ceiling = CeilingMs(std::chrono::seconds(20));
        while (questions.size() < count && timer.elapsed() < ceiling) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        Settle(200);
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    TempDir folder;
    FrameStandIn frame;
    std::unique_ptr<CFileChangeWatcher> watcher;
    std::vector<std::unique_ptr<FocusView>> views;
    std::vector<std::unique_ptr<CSourceDocument>> documents;
    QStringList questions;
    int answer = IDYES;
    int modifiedAnswer = IDNO;  // to the question about a document with unsaved changes
    int tick = 0;
    EditorOptions options;
};

}  // namespace

TEST_F(FileChangeWatcherTest, AFileWrittenInPlaceIsOfferedAndReloadedOnYes) {
    CSourceDocument& document = Open("a.hop", "old\n");
    WriteInPlace("a.hop", "new text\nsecond\n");
    WaitForQuestions(1);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("File ") + document.GetPathName() + QStringLiteral("\r\n")));
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("Do you want to reload it?")));
    EXPECT_EQ(Lines(document), (QStringList{"new text", "second", ""}));
    EXPECT_NE(std::count(ViewOf(document).hints.begin(), ViewOf(document).hints.end(), HINT_RELOADED), 0);
    EXPECT_EQ(document.GetCheckState(), 0);
}

TEST_F(FileChangeWatcherTest, AReplacementThroughARenameIsFollowed) {
    CSourceDocument& document = Open("a.hop", "old\n");
    ReplaceThroughRename("a.hop", "replaced\n");
    WaitForQuestions(1);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(Lines(document), (QStringList{"replaced", ""}));
    // The new file is watched in its turn, in place and replaced again.
    WriteInPlace("a.hop", "written\n");
    WaitForQuestions(2);
    EXPECT_EQ(Lines(document), (QStringList{"written", ""}));
    ReplaceThroughRename("a.hop", "again\n");
    WaitForQuestions(3);
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(Lines(document), (QStringList{"again", ""}));
}

TEST_F(FileChangeWatcherTest, TheEnvironmentsOwnSaveNeverAsks) {
    CSourceDocument& document = Open("a.hop", "old\n");
    document.Edit(TextPosition(0, 0), QStringLiteral("mine "), EDIT_TYPING);
    ASSERT_TRUE(document.DoSave(document.GetPathName(), true));
    Settle();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(watcher->IsWatched(document));
    // ... and the watch goes on after it.
    WriteInPlace("a.hop", "theirs\n");
    WaitForQuestions(1);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Lines(document), (QStringList{"theirs", ""}));
}

TEST_F(FileChangeWatcherTest, AChangeInTheBackgroundWaitsForTheFocusAndAsksOnce) {
    CSourceDocument& document = Open("a.hop", "old\n", false);
    WriteInPlace("a.hop", "new\n");
    Settle();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(document.GetCheckState(), 1) << "the change is pending";
    // The view gains the focus and says so.
    ViewOf(document).focused = true;
    PostToMainFrame(WM_FILE_CHANGED, reinterpret_cast<qintptr>(&document), 1);
    PostToMainFrame(WM_FILE_CHANGED, reinterpret_cast<qintptr>(&document), 1);
    WaitForQuestions(1);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Lines(document), (QStringList{"new", ""}));
}

TEST_F(FileChangeWatcherTest, NoKeepsTheTextAndIgnoresTheFileUntilItIsSavedAgain) {
    answer = IDNO;
    CSourceDocument& document = Open("a.hop", "old\n");
    WriteInPlace("a.hop", "new\n");
    WaitForQuestions(1);
    EXPECT_EQ(Lines(document), (QStringList{"old", ""}));
    WriteInPlace("a.hop", "newer\n");
    Settle();
    EXPECT_EQ(questions.size(), 1);
    // Saving over the changed file asks first; the save brings the watch back.
    answer = IDYES;
    ASSERT_TRUE(document.DoSave(document.GetPathName(), true));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].contains(QStringLiteral("has been changed by another program since it was read")));
    WriteInPlace("a.hop", "newest\n");
    WaitForQuestions(3);
    EXPECT_EQ(questions.size(), 3);
}

TEST_F(FileChangeWatcherTest, OnlyTheChangedDocumentsOfAFolderAreAsked) {
    CSourceDocument& changed = Open("a.hop", "a\n");
    CSourceDocument& untouched = Open("b.hop", "b\n");
    CSourceDocument& modified = Open("c.hop", "c\n");
    CSourceDocument& modifiedUntouched = Open("e.hop", "e\n");
    modified.Edit(TextPosition(0, 0), QStringLiteral("edited "), EDIT_TYPING);
    modifiedUntouched.Edit(TextPosition(0, 0), QStringLiteral("edited "), EDIT_TYPING);
    WriteInPlace("a.hop", "a2\n");
    WriteInPlace("c.hop", "c2\n");
    ReplaceThroughRename("d.hop", "another file\n");
    WaitForQuestions(2);
    Settle();
    ASSERT_EQ(questions.size(), 2);
    questions.sort();
    EXPECT_TRUE(questions[0].contains(changed.GetPathName()));
    EXPECT_TRUE(questions[1].contains(modified.GetPathName()));
    EXPECT_EQ(Lines(untouched), (QStringList{"b", ""}));
    EXPECT_EQ(Lines(modified), (QStringList{"edited c", ""})) << "No keeps the edits";
    EXPECT_EQ(Lines(modifiedUntouched), (QStringList{"edited e", ""}));
}

// A change from outside while the document holds edits is never lost without
// a word: the user is asked whether to reload (and drop the edits) or keep
// them, and a save of the kept edits asks before it replaces the file.
TEST_F(FileChangeWatcherTest, AModifiedDocumentIsAskedAndItsSaveAsksBeforeReplacingTheFile) {
    CSourceDocument& document = Open("a.hop", "old\n");
    document.Edit(TextPosition(0, 0), QStringLiteral("mine "), EDIT_TYPING);
    WriteInPlace("a.hop", "old\na line from outside\n");
    WaitForQuestions(1);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("File ") + document.GetPathName()));
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Do you want to reload it and drop your changes?")));
    EXPECT_EQ(Lines(document), (QStringList{"mine old", ""}));
    EXPECT_TRUE(document.IsModified());

    answer = IDNO;
    EXPECT_FALSE(document.DoFileSave());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].contains(QStringLiteral("has been changed by another program")));
    EXPECT_EQ(Bytes("a.hop"), "old\na line from outside\n");
    answer = IDYES;
    ASSERT_TRUE(document.DoFileSave());
    EXPECT_EQ(Bytes("a.hop"), "mine old\n");
    Settle();
    EXPECT_EQ(questions.size(), 3) << "nothing more after the document's own save";
}

TEST_F(FileChangeWatcherTest, YesReloadsAModifiedDocumentWhateverTheStandingAnswer) {
    EditorOptions reload = GetEditorOptions();
    reload.externalChangeAnswer = 1;  // reload without asking
    SetEditorOptions(reload);
    modifiedAnswer = IDYES;
    CSourceDocument& document = Open("a.hop", "old\n");
    document.Edit(TextPosition(0, 0), QStringLiteral("mine "), EDIT_TYPING);
    WriteInPlace("a.hop", "theirs\n");
    WaitForQuestions(1);
    ASSERT_EQ(questions.size(), 1) << "edits are never dropped without asking";
    EXPECT_EQ(Lines(document), (QStringList{"theirs", ""}));
    EXPECT_FALSE(document.IsModified());
}

// A reload reads the file in the encoding the user chose when opening it; a
// detected one is detected again.
TEST_F(FileChangeWatcherTest, AReloadKeepsTheChosenEncoding) {
    CSourceDocument& chosen = Open("koi.txt", "\xCD\xC9\xD2\n", true, ENCODING_KOI8R);  // "мир"
    WriteInPlace("koi.txt", "\xCD\xC9\xD2\n\xF0\xD2\xC9\xD7\xC5\xD4\n");                // and "Привет"
    WaitForQuestions(1);
    EXPECT_EQ(chosen.GetEncoding(), ENCODING_KOI8R);
    EXPECT_EQ(Lines(chosen), (QStringList{"мир", "Привет", ""}));
    chosen.Edit(TextPosition(2, 0), QStringLiteral("ж"), EDIT_TYPING);
    ASSERT_TRUE(chosen.DoFileSave());
    EXPECT_EQ(Bytes("koi.txt"), "\xCD\xC9\xD2\n\xF0\xD2\xC9\xD7\xC5\xD4\n\xD6");
    // ... and again after that save.
    WriteInPlace("koi.txt", "\xD6\n");
    WaitForQuestions(2);
    EXPECT_EQ(Lines(chosen), (QStringList{"ж", ""}));

    CSourceDocument& detected = Open("plain.txt", "plain\n");
    EXPECT_EQ(detected.GetEncoding(), ENCODING_ANSI);
    WriteInPlace("plain.txt", "\xD0\xBC\xD0\xB8\xD1\x80\n");
    WaitForQuestions(3);
    EXPECT_EQ(detected.GetEncoding(), ENCODING_UTF8);
    EXPECT_EQ(Lines(detected), (QStringList{"мир", ""}));
}

TEST_F(FileChangeWatcherTest, TheCheckBoxMakesTheAnswerStanding) {
    tick = 1;
    CSourceDocument& first = Open("a.hop", "a\n");
    WriteInPlace("a.hop", "a2\n");
    WaitForQuestions(1);
    EXPECT_EQ(GetEditorOptions().externalChangeAnswer, 1);
    // Later changes of any document are reloaded without a question.
    CSourceDocument& second = Open("b.hop", "b\n");
    WriteInPlace("b.hop", "b2\n");
    WriteInPlace("a.hop", "a3\n");
    Settle(800);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Lines(first), (QStringList{"a3", ""}));
    EXPECT_EQ(Lines(second), (QStringList{"b2", ""}));
    // With "keep" standing nothing is reloaded.
    EditorOptions keep = GetEditorOptions();
    keep.externalChangeAnswer = 2;
    SetEditorOptions(keep);
    WriteInPlace("a.hop", "a4\n");
    Settle();
    EXPECT_EQ(Lines(first), (QStringList{"a3", ""}));
}

TEST_F(FileChangeWatcherTest, ClosedDocumentsLeaveTheWatch) {
    Open("a.hop", "a\n");
    EXPECT_EQ(watcher->GetWatchedCount(), 1);
    EXPECT_EQ(watcher->GetWatchedPaths().size(), 2) << "the file and its folder";
    frame.open.clear();
    documents.clear();
    EXPECT_EQ(watcher->GetWatchedCount(), 0);
    EXPECT_TRUE(watcher->GetWatchedPaths().isEmpty());
}
