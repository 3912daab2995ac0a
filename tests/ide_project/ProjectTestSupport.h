#pragma once
// Shared by the project tests: fixtures, whole-field comparisons and a
// project in a fresh folder.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "QtPrinters.h"
#include "TempDir.h"
#include "project/Project.h"

inline QByteArray ReadFixture(const char* name) {
    QFile file(QStringLiteral(VELIX_PROJECT_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Every field, the name and the correctness analyzer's texts included.
void ExpectSameConfiguration(const CPrjConfiguration& expected, const CPrjConfiguration& actual);
void ExpectSameEntries(const CProject& expected, const CProject& actual);

// A configuration whose every field differs from the defaults and from the
// other seeds, within the ranges the project file accepts.
CPrjConfiguration SeededConfiguration(const QString& name, int seed);

// A project file path in a fresh folder; the current folder, which CreateNew
// changes, is put back afterwards.
class ProjectFolderTest : public testing::Test {
protected:
    ProjectFolderTest() : oldCurrent_(QDir::currentPath()) {}
    ~ProjectFolderTest() override { QDir::setCurrent(oldCurrent_); }
    QString Dir() const { return QString::fromStdString(temp_.Path()); }
    QString PathIn(const char* name) const { return Dir() + QLatin1Char('/') + QString::fromUtf8(name); }

private:
    TempDir temp_;
    QString oldCurrent_;
};
