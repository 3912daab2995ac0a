// The settings file "velix.ini": its byte layout, a round trip that gives
// the same bytes again, and files that are missing, short, foreign, cut off
// anywhere or hold values out of range, which all leave the defaults.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "FullDisk.h"
#include "QtText.h"
#include "ReadFile.h"
#include "TempDir.h"
#include "project/ToolRunner.h"
#include "shell/SettingsFile.h"

namespace {

// ASSERT_TRUE needs a function that returns void, and a failure ends only this helper, not the
// test that called it. The QFile destructor closes the file on return, so the bytes are on disk
// before the caller loads them.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Settings with every block away from its defaults.
VelixSettings ChangedSettings() {
    VelixSettings settings(QStringLiteral("/opt/velix"));
    settings.analyzer.jumpInfoAnswer = 2;
    settings.monitor.localConnection = 1;
    settings.monitor.traceWorkingDirectory = QStringLiteral("/home/u/traces");
    settings.monitor.connections = {
        {QStringLiteral("cluster"), QStringLiteral("10.0.0.5"), 7000, 0, 1, QStringLiteral("/snd/ok.wav")},
        {QStringLiteral("local"), QStringLiteral("127.0.0.1"), 7001, 1, 0, QString()},
    };
    // The last valid index of the two connections above, so the round trip must give it back
    // unchanged.
    settings.monitor.currentConnection = 1;
    settings.workspace.recentFilesShown = 6;
    settings.workspace.closeDocuments = 0;
    settings.workspace.recentFiles = {{QStringLiteral("/w/a.hop"), 4, 3}, {QStringLiteral("/w/t.tbl"), -1, 7}};
    // The lengths 254 and 255 lie on both sides of the switch between the two length forms, see
    // StringLengthForms. U+0416 does not fit in one byte, so the round trip also proves that
    // characters keep their 16 bits.
    settings.workspace.recentProjects = {QStringLiteral("/w/p.prn"), QString(254, QLatin1Char('x')),
                                         QString(255, QChar(0x0416))};
    settings.documentTabMode = 0;
    settings.editor.colours[COLOUR_KEYWORD] = 0x123456;
    settings.editor.tabSize = 4;
    settings.editor.externalChangeAnswer = 1;
    settings.editor.fontSize = 12;
    settings.editor.fontFace = QStringLiteral("DejaVu Sans Mono");
    settings.editor.tableSeparator = QStringLiteral(";");
    return settings;
}

// Saves to "saved.ini" in the caller's folder and returns the bytes. The file stays there, so a
// test can load it afterwards, and a second call on the same folder replaces it. The save is
// checked with EXPECT because ASSERT cannot be used in a function that returns a value.
QByteArray SavedBytes(const VelixSettings& settings, CToolRunner& runner, const TempDir& dir) {
    const QString path = Q(dir.File("saved.ini"));
    EXPECT_TRUE(SaveSettingsFile(path, settings, runner));
    return QByteArray::fromStdString(ReadFile(path.toStdString()));
}

TEST(SettingsFileTest, DefaultsBeginWithTheMagicAndTheCompilerFolder) {
    TempDir dir;
    VelixSettings settings(QStringLiteral("C:\\V"));
    CToolRunner runner;
    runner.compilerDirectory = runner.configuratorDirectory = QStringLiteral("C:\\V");
    const QByteArray bytes = SavedBytes(settings, runner, dir);
    // Twenty bytes: the 4-byte number, the jump answer as a 32-bit 0, then the folder as FF FE FF,
    // the length 04 and four UTF-16 characters, low byte first. The explicit 8 is needed because
    // the literal holds zero bytes, at which a plain conversion would stop.
    const QByteArray head = QByteArray::fromHex(
                                "6FC59800"
                                "00000000"
                                "FFFEFF04") +
                            QByteArray("C\0:\0\\\0V\0", 8);
    EXPECT_EQ(bytes.left(head.size()).toHex(), head.toHex());
    // The empty recent-project list is a 16-bit zero; the last field is ",".
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("FFFEFF01") + QByteArray(",\0", 2)));
}

TEST(SettingsFileTest, RoundTripGivesTheSameBytes) {
    TempDir dir;
    CToolRunner runner;
    runner.compilerDirectory = QStringLiteral("/opt/velix/bin");
    runner.promptBeforeSaving = 1;
    runner.beepThreshold = 30;
    // Even the reserved value has to survive loading and saving, or the byte comparison at the end
    // fails.
    runner.reserved = 7;
    const QByteArray first = SavedBytes(ChangedSettings(), runner, dir);

    // Starts from another folder and a fresh runner, so a changed field that the loader skipped
    // keeps a different value and shows up when the settings are saved again.
    VelixSettings read(QStringLiteral("/elsewhere"));
    CToolRunner readRunner;
    QString error;
    ASSERT_TRUE(LoadSettingsFile(Q(dir.File("saved.ini")), read, readRunner, &error)) << error.toStdString();
    EXPECT_EQ(read.monitor.connections.size(), 2);
    EXPECT_EQ(read.monitor.currentConnection, 1);
    EXPECT_EQ(read.workspace.recentProjects.value(2), QString(255, QChar(0x0416)));
    EXPECT_EQ(read.editor.fontFace, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(readRunner.beepThreshold, 30);
    EXPECT_EQ(readRunner.compilerDirectory, QStringLiteral("/opt/velix/bin"));

    const QByteArray second = SavedBytes(read, readRunner, dir);
    EXPECT_EQ(second.toHex(), first.toHex());
}

TEST(SettingsFileTest, StringLengthForms) {
    TempDir dir;
    CToolRunner runner;
    // A length up to 254 is one byte after the marker FF FE FF, so 254 gives FE. From 255 on that
    // byte is FF and a 16-bit length follows, low byte first: 255 gives FF, then FF 00.
    for (const auto& [length, prefix] : {std::pair<int, const char*>{254, "FFFEFFFE"}, {255, "FFFEFFFFFF00"}}) {
        runner.compilerDirectory = QString(length, QLatin1Char('a'));
        const QByteArray bytes = SavedBytes(VelixSettings(QString()), runner, dir);
        // The compiler folder is the first string and starts at byte 8, after the number and the
        // jump answer. Two hex digits make a byte, so 4 bytes are compared for 254 and 6 for 255.
        EXPECT_EQ(bytes.mid(8, int(strlen(prefix)) / 2).toHex().toUpper(), QByteArray(prefix)) << length;
    }
}

TEST(SettingsFileTest, ACurrentConnectionPastTheListReadsAsNone) {
    TempDir dir;
    CToolRunner runner;
    VelixSettings settings = ChangedSettings();
    // Valid indexes are 0 and 1 here. The file still loads, unlike those in
    // ValuesOutOfRangeGiveDefaults: only the index becomes -1.
    settings.monitor.currentConnection = 2;  // equal to the count
    SavedBytes(settings, runner, dir);
    VelixSettings read{QString()};
    ASSERT_TRUE(LoadSettingsFile(Q(dir.File("saved.ini")), read, runner));
    EXPECT_EQ(read.monitor.currentConnection, -1);
}

// Every damaged file leaves both the settings and the runner as they were.
void ExpectRefused(const QByteArray& bytes, const std::string& what) {
    TempDir dir;
    const QString path = Q(dir.File("velix.ini"));
    WriteBytes(path, bytes);
    VelixSettings settings(QStringLiteral("/prog"));
    CToolRunner runner;
    runner.compilerDirectory = QStringLiteral("/prog");
    QString error;
    EXPECT_FALSE(LoadSettingsFile(path, settings, runner, &error)) << what;
    // The fields checked are spread over the settings and the runner. A file made from
    // ChangedSettings holds two connections, tab size 4 and tab mode 0, so a loader that filled in
    // values before it met the damage would fail here.
    EXPECT_EQ(settings.monitor.tracerDirectory, QStringLiteral("/prog")) << what;
    EXPECT_TRUE(settings.monitor.connections.isEmpty()) << what;
    EXPECT_EQ(settings.editor.tabSize, 6) << what;
    EXPECT_EQ(settings.documentTabMode, 1) << what;
    EXPECT_EQ(runner.compilerDirectory, QStringLiteral("/prog")) << what;
    EXPECT_EQ(runner.detailedOutput, 1) << what;
}

TEST(SettingsFileTest, ShortForeignOrCutFilesGiveDefaults) {
    TempDir dir;
    CToolRunner runner;
    const QByteArray good = SavedBytes(ChangedSettings(), runner, dir);
    ExpectRefused(QByteArray::fromHex("6FC598"), "three bytes");
    ExpectRefused(QByteArray::fromHex("6FC59801"), "another number");
    // Four bytes. The loop below goes on from 5, up to one byte less than the whole file.
    ExpectRefused(QByteArray::fromHex("6FC59800"), "the magic alone");
    // Cut anywhere: no prefix of a good file reads.
    for (int size = 5; size < good.size(); ++size)
        ExpectRefused(good.left(size), "cut at " + std::to_string(size));
}

// Overwrites the 32-bit value at `offset` of a good file.
QByteArray WithInt(QByteArray bytes, int offset, int32_t value) {
    // The low byte comes first, so 3 becomes 03 00 00 00 and -4 becomes FC FF FF FF. `bytes` is a
    // copy, so the good file can serve for every case.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(SettingsFileTest, ValuesOutOfRangeGiveDefaults) {
    TempDir dir;
    CToolRunner runner;
    const VelixSettings defaults{QString()};
    // With all folders empty each string before the tested fields takes 4 bytes, which makes the
    // offsets below constants.
    runner.compilerDirectory = runner.configuratorDirectory = QString();
    const QByteArray good = SavedBytes(defaults, runner, dir);
    // Offsets in the file of defaults with empty folders (an empty string is 4 bytes).
    constexpr int kJumpAnswer = 4;
    // 28: the number, the jump answer and five more 4-byte fields come first.
    constexpr int kBeep = 4 + 4 + 4 + 4 + 4 + 4 + 4;
    // 56, seven 4-byte fields starting with the beep threshold at 28. With no connections stored,
    // the next field follows the count directly, at 60.
    constexpr int kConnectionCount = kBeep + 4 + 4 + 4 + 4 + 4 + 4 + 4;
    constexpr int kRecentShown = kConnectionCount + 4;
    // From the end: the separator ",", "Courier New", the font size, the answer.
    const int kTabSize = int(good.size()) - (4 + 2) - (4 + 22) - 4 - 4 - 4;
    // The tab size lies 44 bytes before the end: 6 for the separator, 26 for the font name and
    // three 32-bit values. Writing the default 6 there must change nothing, which proves the
    // offset before the cases rely on it.
    ASSERT_EQ(WithInt(good, kTabSize, 6), good);
    ASSERT_EQ(WithInt(good, kConnectionCount, 0), good);
    // Jump answer 2 passes in the round trip, so 3 is the first value past the range.
    const std::pair<QByteArray, const char*> cases[] = {
        {WithInt(good, kJumpAnswer, 3), "jump answer 3"},
        {WithInt(good, kBeep, -1), "negative beep threshold"},
        {WithInt(good, kConnectionCount, 0x7FFFFFFF), "huge connection count"},
        {WithInt(good, kConnectionCount, -1), "negative connection count"},
        {WithInt(good, kRecentShown, 17), "17 recent files shown"},
        {WithInt(good, kTabSize, 0), "tab size 0"},
        {WithInt(good, kTabSize, -4), "negative tab size"},
    };
    for (const auto& [bytes, what] : cases)
        ExpectRefused(bytes, what);
}

TEST(SettingsFileTest, AFolderOrAMissingFileGivesDefaults) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(Q(dir.File("velix.ini"))));
    VelixSettings settings{QString()};
    CToolRunner runner;
    EXPECT_FALSE(LoadSettingsFile(Q(dir.File("velix.ini")), settings, runner));
    EXPECT_FALSE(LoadSettingsFile(Q(dir.File("none.ini")), settings, runner));
    // Nor can a folder be written over.
    EXPECT_FALSE(SaveSettingsFile(Q(dir.File("velix.ini")), settings, runner));
}

TEST(SettingsFileTest, AFullDiskKeepsTheOldFileAndSaysWhy) {
    TempDir dir;
    FullDisk disk(dir.Path());
    CToolRunner runner;
    const QString path = Q(dir.File("velix.ini"));
    // The first save has to succeed before the disk is filled, or there would be no old file to
    // keep.
    ASSERT_TRUE(SaveSettingsFile(path, VelixSettings(QStringLiteral("/opt/velix")), runner));
    const std::string before = ReadFile(path.toStdString());
    disk.Fill(0);
    QString error;
    EXPECT_FALSE(SaveSettingsFile(path, ChangedSettings(), runner, &error));
    // Either text is accepted, since a write can fail for lack of space or at a limit on the file
    // size.
    EXPECT_TRUE(error == "No space left on device" || error == "File too large") << error.toStdString();
    EXPECT_EQ(ReadFile(path.toStdString()), before);
    // No temporary file may stay behind. The pattern needs "velix-", so "velix.ini" itself does
    // not match, and QDir::Hidden is needed to list names that begin with a dot.
    EXPECT_EQ(QDir(Q(dir.Path())).entryList({"*velix-*"}, QDir::Files | QDir::Hidden), QStringList{});
}

TEST(SettingsFileTest, SavingCreatesTheFolderAndPathFollowsXdg) {
    TempDir dir;
    VelixSettings settings{QString()};
    CToolRunner runner;
    const QString path = Q(dir.File("a/b/velix.ini"));
    EXPECT_TRUE(SaveSettingsFile(path, settings, runner));
    EXPECT_TRUE(QFile::exists(path));

    // A null array means the variable was not set, an empty one that it was set to nothing. The
    // checks below are EXPECT, so a failure still reaches the restoring at the end.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray("/cfg/here"));
    EXPECT_EQ(SettingsFilePath(), QStringLiteral("/cfg/here/velix.ini"));
    // A relative value is ignored, as if the variable were not set.
    qputenv("XDG_CONFIG_HOME", QByteArray("relative"));
    EXPECT_EQ(SettingsFilePath(), QDir::homePath() + QStringLiteral("/.config/velix.ini"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), QDir::homePath() + QStringLiteral("/.config/velix.ini"));
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
