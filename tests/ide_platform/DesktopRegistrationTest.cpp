// The registration of project files with the desktop: the MIME type and the
// desktop entry with its quoted program, never the user's default
// applications.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>

#include "ReadFile.h"
#include "TempDir.h"
#include "platform/System.h"

namespace {

QByteArray Read(const std::string& path) { return QByteArray::fromStdString(ReadFile(path)); }

// Points the desktop folders into a test folder for the test's life.
class DesktopFolders {
public:
    DesktopFolders() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.File("config")));
    }
    ~DesktopFolders() {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    TempDir dir;
};

TEST(DesktopRegistrationTest, ExecLineQuotesTheProgram) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/Velix", "\"/usr/bin/Velix\" %f"},
        {"/opt/my tools/Velix", "\"/opt/my tools/Velix\" %f"},
        {"/o/a\"b$c`d\\e%f/Velix", "\"/o/a\\\"b\\$c\\`d\\\\e%%f/Velix\" %f"},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(DesktopExecLine(QString::fromUtf8(program)), QString::fromUtf8(exec)) << program;
}

TEST(DesktopRegistrationTest, RegistersTypeAndEntryButNoDefault) {
    DesktopFolders folders;
    ASSERT_TRUE(RegisterProjectFileType(QStringLiteral("/opt/velix/Velix")));
    EXPECT_TRUE(Read(folders.dir.File("data/mime/packages/velix-project.xml")).contains("<glob pattern=\"*.prn\"/>"));
    const QByteArray entry = Read(folders.dir.File("data/applications/velix.desktop"));
    EXPECT_TRUE(entry.contains("Exec=\"/opt/velix/Velix\" %f\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("MimeType=application/x-velix-project;")) << entry.constData();
    // The user's default applications are theirs: no list is made, and one
    // that is there stays byte for byte.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folders.dir.File("config/mimeapps.list"))));
    for (const QByteArray& list :
         {QByteArray("[Added Associations]\ntext/plain=edit.desktop\n"),
          QByteArray("[Default Applications]\napplication/x-velix-project=other.desktop\n"), QByteArray("")}) {
        folders.dir.Write("config/mimeapps.list", list.toStdString());
        ASSERT_TRUE(RegisterProjectFileType(QStringLiteral("/opt/velix/Velix")));
        EXPECT_EQ(Read(folders.dir.File("config/mimeapps.list")), list);
    }
}

}  // namespace
