/*
 * Converts a project to and from the line-based text of its project file. Both directions go
 * through one table, kPropKeys, which ties a configuration key to its field and, for numbers, a
 * range check. Writing first checks that names and texts fit the format, then builds the whole
 * text in memory. Reading takes four bytes raw and then goes line by line; it fills a project that
 * must already hold entry 0, and takes the nesting of groups as the folder tree. A failed read
 * leaves in the project whatever was added before the failure.
 */
#include "project/ProjectFile.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <limits>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/SharedHelpers.h"
#include "platform/TextEncoding.h"
#include "project/ScanNumber.h"

namespace {

constexpr int kNotAProjectString = 149;

// ---- the property lines of a configuration block ----

enum class PropKind { Number, Text, Target };

// Number and Target rows use `number`, Text rows use `text`, and the other accessor is null, so
// `kind` has to be looked at before either is called. The accessors return a pointer into the
// configuration they are given, so one row serves writing, checking and reading.
struct PropKey {
    const char* key;
    PropKind kind;
    int* (*number)(CPrjConfiguration&);
    QString* (*text)(CPrjConfiguration&);
    bool (*valid)(int);  // null: any number
};

bool AnyFlag(int) { return true; }
bool IsLanguage(int v) { return v == 0 || v == 1; }
bool IsIdentifierLength(int v) { return v >= 6 && v <= 32; }
bool IsProcessorCount(int v) { return v >= 1 && v <= 999; }
bool IsBufferSize(int v) { return v >= 1 && v <= 1000000; }
// 1 is left out, so a stored LINKQUOTA of 1 is read as the default.
bool IsLinkQuota(int v) { return v == 0 || v == 2 || v == 3; }
bool IsWarningsMask(int v) { return v >= 0 && v < (1 << 13); }
// Any TCP port: the number is read as it stands, only one no port can
// have falls back.
bool IsPort(int v) { return v >= 0 && v <= 65535; }
bool IsThreadCount(int v) { return v >= 0 && v <= 1000000; }

// `field` may name a nested member such as analysis.level, because it is pasted behind `&c.`. The
// lambdas capture nothing, which is what lets them convert to the plain function pointers of
// PropKey.
#define NUMBER(key, field, valid)                                                            \
    {                                                                                        \
        key, PropKind::Number, [](CPrjConfiguration& c) { return &c.field; }, nullptr, valid \
    }
#define TEXT(key, field)                                                                     \
    {                                                                                        \
        key, PropKind::Text, nullptr, [](CPrjConfiguration& c) { return &c.field; }, nullptr \
    }

// In write order; the analyzer's intervals follow ANLSCMDLINE.
const PropKey kPropKeys[] = {
    TEXT("OUTPUTPATH", outputPath),
    NUMBER("RUSSIAN", messagesLanguage, IsLanguage),
    {"FORTRAN", PropKind::Target, [](CPrjConfiguration& c) { return &c.target; }, nullptr, IsValidProjectTarget},
    NUMBER("DEBUG", debugInfo, AnyFlag),
    NUMBER("NOCACHE", noCache, AnyFlag),
    NUMBER("ERRCOMP", errorsAsWarnings, AnyFlag),
    NUMBER("RELIABILITY", reliability, AnyFlag),
    NUMBER("STORE", economyOfMemory, AnyFlag),
    NUMBER("LENGTH", identifierLength, IsIdentifierLength),
    NUMBER("PROCESS", processors, IsProcessorCount),
    NUMBER("BUFSIZE", bufferSize, IsBufferSize),
    TEXT("COMPCMDLINE", compilerExtra),
    NUMBER("THREADSPB", threadsPerBlock, IsThreadCount),
    NUMBER("USEALLOCATE", dynamicAllocation, AnyFlag),
    TEXT("OUTPUTNAME", outputName),
    NUMBER("LINKQUOTA", linkQuota, IsLinkQuota),
    TEXT("SECTION", section),
    NUMBER("FULLHARDNET", fullHardNet, AnyFlag),
    NUMBER("WARMASK", warningsMask, IsWarningsMask),
    NUMBER("PARAMDETAIL", printDetails, AnyFlag),
    NUMBER("ERRCONF", noParameterCheck, AnyFlag),
    NUMBER("INCLUDE", noIncludeFiles, AnyFlag),
    NUMBER("NODEBUG", noConfiguratorDebug, AnyFlag),
    TEXT("CONFCMDLINE", configuratorExtra),
    TEXT("IDENTIFIER", identifier),
    NUMBER("DEBUGFLAG", localDebugging, IsLanguage),
    TEXT("MONTCMDLINE", monitorExtra),
    TEXT("DBGEXENAME", debugExecutable),
    NUMBER("LOCALPORT", localPort, IsPort),
    TEXT("ANLSEXENAME", analysis.taskName),
    NUMBER("ANLSLEVEL", analysis.level, AnyFlag),
    NUMBER("ANLSWP", analysis.perProcessListing, AnyFlag),
    NUMBER("ANLSSRC", analysis.byCommunicationTime, AnyFlag),
    NUMBER("ANLSNSRC", analysis.communicationPercent, AnyFlag),
    NUMBER("ANLSSRCT", analysis.bySourceOrder, AnyFlag),
    NUMBER("ANLSNSRCT", analysis.sourceOrderPercent, AnyFlag),
    TEXT("ANLSCMDLINE", analysis.analyzerExtra),
    TEXT("CORREXENAME", analysis.correctnessTask),
    TEXT("CORRCMDLINE", analysis.correctnessExtra),
};

#undef NUMBER
#undef TEXT

const char kIntervalKey[] = "ANLSDIAPASN";
// The row after which the writer puts the intervals. It must equal a key in kPropKeys, or no
// interval is written.
const char kIntervalsAfter[] = "ANLSCMDLINE";

// The prefix fills columns 0 to 6, the key 7 to 17, a blank column 18, and the value runs from 19
// to the end of the line; "DEBUG" is padded with six blanks. A key longer than 11 characters would
// not be cut, so it would push its value to the right and the reader would not find it.
constexpr int kKeyWidth = 11;
constexpr int kKeyColumn = 7;
constexpr int kValueColumn = 19;

const QString kPropPrefix = QStringLiteral("# PROP ");

QString PaddedKey(const char* key) { return QString::fromLatin1(key).leftJustified(kKeyWidth, QLatin1Char(' ')); }

// The key of a property line as it stands in columns 7 to 17.
const PropKey* FindPropKey(const QString& paddedKey) {
    static const QHash<QString, const PropKey*> byKey = [] {
        QHash<QString, const PropKey*> keys;
        for (const PropKey& key : kPropKeys)
            keys.insert(PaddedKey(key.key), &key);
        return keys;
    }();
    return byKey.value(paddedKey, nullptr);
}

// ---- writing ----

class ProjectTextWriter {
public:
    // Text goes out unescaped, so a line break inside it would start a new line of the file;
    // CheckStorable has to refuse such text beforehand.
    void Line(const QString& text) {
        bytes_ += text.toUtf8();
        bytes_ += '\n';
    }
    void Property(const char* key, const QString& value) {
        Line(kPropPrefix + PaddedKey(key) + QLatin1Char(' ') + value);
    }
    QByteArray& Bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

QString IntervalValue(const CAnalyzerInterval& interval) {
    return QStringLiteral("%1 %2 %3 ")
               .arg(interval.firstLine)
               .arg(interval.lastLine)
               .arg(interval.disabled == 0 ? QStringLiteral("ON") : QStringLiteral("OFF")) +
           interval.file;
}

// The block of one configuration: an empty line, its begin line, the
// property lines, its end line and an empty line.
void SerializeConfigurationBlock(ProjectTextWriter& out, const CPrjConfiguration& configuration) {
    // The key table reads the fields through non-const accessors.
    CPrjConfiguration& fields = const_cast<CPrjConfiguration&>(configuration);
    out.Line(QString());
    out.Line(QStringLiteral("# Begin CFG ") + Quoted(configuration.name));
    for (const PropKey& key : kPropKeys) {
        switch (key.kind) {
        case PropKind::Number:
        case PropKind::Target: out.Property(key.key, QString::number(*key.number(fields))); break;
        case PropKind::Text: out.Property(key.key, *key.text(fields)); break;
        }
        // Each interval becomes a line of its own with the same key. The reader takes them
        // wherever they stand in the block and keeps their order.
        if (qstrcmp(key.key, kIntervalsAfter) == 0)
            for (const CAnalyzerInterval& interval : configuration.analysis.intervals)
                out.Property(kIntervalKey, IntervalValue(interval));
    }
    out.Line(QStringLiteral("# End CFG"));
    out.Line(QString());
}

QString KindWord(SourceType kind) {
    switch (kind) {
    case kSourceVelix: return QStringLiteral("VELIX");
    case kSourceFortran: return QStringLiteral("FORTRAN");
    case kSourceC: return QStringLiteral("C");
    case kSourceHeader: return QStringLiteral("HEADER");
    case kSourceCHeader: return QStringLiteral("C HEADER");
    case kSourceVelixHeader: return QStringLiteral("VELIX HEADER");
    case kSourceFolder:
    case kSourceProjectFile:
    case kSourceOther: return QString();
    }
    return QString();
}

SourceType KindOfWord(const QString& word) {
    for (SourceType kind : {kSourceVelix, kSourceVelixHeader, kSourceFortran, kSourceC, kSourceHeader, kSourceCHeader})
        if (word.compare(KindWord(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return kSourceOther;
}

// Returns the reason for the first thing that does not fit the format, or an empty text when all
// fits. The fields are only read here, despite the const_cast.
QString CheckStorable(const CProject& project) {
    for (const CPrjConfiguration& configuration : project.Configurations()) {
        if (!IsStorableProjectName(configuration.name))
            return QStringLiteral("The configuration name \"%1\" cannot be stored").arg(configuration.name);
        CPrjConfiguration& fields = const_cast<CPrjConfiguration&>(configuration);
        for (const PropKey& key : kPropKeys)
            if (key.kind == PropKind::Text && HasLineBreak(*key.text(fields)))
                return QStringLiteral("The setting %1 of \"%2\" holds a line break")
                    .arg(QLatin1String(key.key), configuration.name);
        // ParseIntervalValue drops an interval without a file name, so writing one would lose it
        // on the next read.
        for (const CAnalyzerInterval& interval : configuration.analysis.intervals)
            if (HasLineBreak(interval.file) || interval.file.trimmed().isEmpty())
                return QStringLiteral("An analyzer interval of \"%1\" has no usable file name").arg(configuration.name);
    }
    const QList<ProjectEntry>& entries = project.GetEntries();
    // Starts at 1 because entry 0 is not written as an entry. A folder name stands between quotes,
    // so it may hold no quote, but it may be empty. A file path runs to the end of its line, so a
    // quote does no harm, but an empty path would make the reader refuse the whole file.
    for (int i = 1; i < entries.size(); ++i) {
        const ProjectEntry& entry = entries[i];
        const bool folder = entry.kind == kSourceFolder;
        if (folder ? entry.path.contains(QLatin1Char('"')) || HasLineBreak(entry.path)
                   : entry.path.isEmpty() || HasLineBreak(entry.path))
            return QStringLiteral("The project entry \"%1\" cannot be stored").arg(entry.path);
    }
    return QString();
}

// ---- reading ----

// No line the environment writes comes near this (a command line is bound
// far below it by the system); a longer one is no project file, and reading
// it whole would keep the window waiting.
constexpr qsizetype kMaxProjectLineBytes = qsizetype(1) << 20;

// The project file's lines, read as UTF-8 by the environment's line reader.
class ProjectLineReader {
public:
    explicit ProjectLineReader(Archive& archive) : archive_(archive) {}
    bool ReadLine(QString& line) {
        int bytes = 0;
        return ReadTextLine(archive_, CP_UTF8, line, lineEnd_, bytes, 0, nullptr, kMaxProjectLineBytes);
    }

private:
    Archive& archive_;
    char lineEnd_ = 0;
};

// ScanLong yields 64 bits; without this test the casts to int in ParseIntervalValue could silently
// change a line number.
bool FitsInt(int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

bool IsBlankOrTab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// "first last ON|OFF file": the file is everything from the fourth word on.
bool ParseIntervalValue(const QString& value, CAnalyzerInterval& interval) {
    int pos = 0;
    int64_t first = 0;
    int64_t last = 0;
    if (!ScanLong(value, pos, first) || !ScanLong(value, pos, last) || !FitsInt(first) || !FitsInt(last))
        return false;
    SkipSpace(value, pos);
    int wordEnd = pos;
    while (wordEnd < value.size() && !value[wordEnd].isSpace())
        ++wordEnd;
    const QString state = value.mid(pos, wordEnd - pos);
    if (state != QLatin1String("ON") && state != QLatin1String("OFF"))
        return false;

    // Counts three words again from the start, then takes the rest without its trailing white
    // space: in `10 20 ON src/a b.c` the file begins at position 9 and keeps its inner blank.
    int at = 0;
    for (int word = 0; word < 3; ++word) {
        while (at < value.size() && IsBlankOrTab(value[at]))
            ++at;
        while (at < value.size() && !IsBlankOrTab(value[at]))
            ++at;
    }
    while (at < value.size() && IsBlankOrTab(value[at]))
        ++at;
    int end = value.size();
    while (end > at && value[end - 1].isSpace())
        --end;
    if (end == at)
        return false;
    interval.firstLine = int(first);
    interval.lastLine = int(last);
    interval.disabled = state == QLatin1String("OFF") ? 1 : 0;
    interval.file = value.mid(at, end - at);
    return true;
}

// A path as the project file stores it: one written on Windows keeps its
// backslashes, which read as the "/" they stand for.
QString StoredPath(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

// Reads the property lines up to "# End CFG"; false at the end of the text.
bool SerializeConfigurationBlock(ProjectLineReader& in, CPrjConfiguration& configuration) {
    static const CPrjConfiguration kDefaults;
    // Collected apart and checked at the end line, so the last FORTRAN line that holds a number
    // counts. A block with none is judged as target 0, not as the default.
    int target = 0;
    QString line;
    while (in.ReadLine(line)) {
        if (line == QLatin1String("# End CFG")) {
            configuration.target = IsValidProjectTarget(target) ? target : kDefaults.target;
            // Only this text is treated as a path; the others, such as the option extras, keep
            // their backslashes.
            configuration.outputPath = StoredPath(configuration.outputPath);
            return true;
        }
        // Lines that are no property, and further down keys that are not known, are skipped, so
        // they are gone once the project is written again.
        if (!line.startsWith(kPropPrefix))
            continue;
        // The key is cut by column, padding included. A line shortened to `# PROP SECTION` yields
        // "SECTION" without its blanks, matches no key, and the field keeps the value it had.
        const QString key = line.mid(kKeyColumn, kKeyWidth);
        const QString value = line.mid(kValueColumn);
        if (key == PaddedKey(kIntervalKey)) {
            CAnalyzerInterval interval;
            if (ParseIntervalValue(value, interval))
                configuration.analysis.intervals.append(interval);
            continue;
        }
        const PropKey* prop = FindPropKey(key);
        if (!prop)
            continue;
        switch (prop->kind) {
        case PropKind::Text: *prop->text(configuration) = value; break;
        case PropKind::Target: {
            int number = 0;
            if (ScanInt(value, number))
                target = number;
            break;
        }
        case PropKind::Number: {
            // A value that is no number keeps the field; one out of range
            // gives the default.
            int number = 0;
            if (!ScanInt(value, number))
                break;
            // For example, PROCESS 999 is kept, while PROCESS 1000 fails IsProcessorCount and
            // gives the default number of processors.
            CPrjConfiguration& defaults = const_cast<CPrjConfiguration&>(kDefaults);
            *prop->number(configuration) = prop->valid(number) ? number : *prop->number(defaults);
            break;
        }
        }
    }
    // Only its end line completes a block, so a text that stops inside one makes the whole read
    // fail.
    return false;
}

}  // namespace

namespace {

// The folders and files depth first from the root, each folder's contents
// in entry order.
void WriteProjectTree(ProjectTextWriter& out, const CProject& project) {
    // Neither files nor groups name their parent: where one belongs follows only from the Begin
    // Group and End Group lines around it. Entries that VisitTree does not reach are not written,
    // and after a read the entries stand in the order of this walk.
    project.VisitTree(
        [&](int folder) {
            out.Line(QString());
            out.Line(QStringLiteral("# Begin Group ") + Quoted(project.GetEntryPath(folder)));
        },
        [&](int entry) {
            const ProjectEntry& file = project.EntryAt(entry);
            out.Line(QStringLiteral("# Begin Source File"));
            out.Line(QStringLiteral("SOURCE=") + file.path);
            const QString word = KindWord(file.kind);
            if (!word.isEmpty())
                out.Line(QStringLiteral("# PROP File_Type ") + word);
            out.Line(QStringLiteral("# PROP Rebuild %1").arg(file.rebuild));
            out.Line(QStringLiteral("# End Source File"));
            out.Line(QString());
        },
        [&](int) {
            out.Line(QStringLiteral("# End Group"));
            out.Line(QString());
        });
}

}  // namespace

bool IsStorableProjectName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('"')) && !HasLineBreak(name);
}

// On success `error` is empty; on failure `bytes` is left as it was.
bool WriteProjectText(const CProject& project, QByteArray& bytes, QString& error) {
    error = CheckStorable(project);
    if (!error.isEmpty())
        return false;
    ProjectTextWriter out;
    out.Line(QStringLiteral("# Velix Project File - Name=") + Quoted(project.GetName()));
    out.Line(QStringLiteral("# Format Version 1.00"));
    out.Line(QString());
    out.Line(QStringLiteral("# Begin Project"));
    for (const CPrjConfiguration& configuration : project.Configurations())
        SerializeConfigurationBlock(out, configuration);
    out.Line(QStringLiteral("# Begin Target"));
    out.Line(QString());
    WriteProjectTree(out, project);
    out.Line(QString());
    out.Line(QStringLiteral("# End Target"));
    out.Line(QString());
    out.Line(QStringLiteral("# End Project"));
    bytes = out.Bytes();
    return true;
}

namespace {

class ProjectTextReader {
public:
    ProjectTextReader(CProject& project, ProjectLineReader& in) : project_(project), in_(in) {}

    // Succeeds only at "# End Project"; what follows that line is not looked at, and a text that
    // ends sooner is refused.
    bool Read() {
        if (!ReadHeader())
            return false;
        QString line;
        while (in_.ReadLine(line)) {
            if (line.isEmpty())
                continue;
            // A source file block is handled before anything else, so inside it even "# End
            // Project" is not taken as the end; the block has to be closed first.
            if (inSourceFile_) {
                if (!SourceFileLine(line))
                    return false;
                continue;
            }
            if (line == QLatin1String("# End Project"))
                return EndProject();
            if (!ProjectLine(line))
                return false;
        }
        return false;
    }

private:
    bool ReadHeader() {
        QString line;
        // LoadProject has already taken "# Ve" off this line, so the comparison starts in the
        // middle of the word; 24 is the length of the text that remains to be compared.
        if (!in_.ReadLine(line) ||
            !line.left(24).startsWith(QLatin1String("lix Project File - Name="), Qt::CaseInsensitive))
            return false;
        const QString versionTag = QStringLiteral("# Format Version ");
        while (true) {
            if (!in_.ReadLine(line))
                return false;
            if (line.left(versionTag.size()).compare(versionTag, Qt::CaseInsensitive) == 0)
                break;
        }
        if (line.mid(versionTag.size()) != QLatin1String("1.00"))
            return false;
        do {
            if (!in_.ReadLine(line))
                return false;
        } while (line.compare(QLatin1String("# Begin Project"), Qt::CaseInsensitive) != 0);
        return true;
    }

    int InnermostFolder() const { return openFolders_.isEmpty() ? 0 : openFolders_.last(); }
    ProjectEntry& LastEntry() { return project_.EntryAt(project_.GetEntryCount() - 1); }

    bool SourceFileLine(const QString& line) {
        if (line == QLatin1String("# End Source File")) {
            inSourceFile_ = false;
            return !LastEntry().path.isEmpty();
        }
        if (line.startsWith(QLatin1String("SOURCE=")))
            LastEntry().path = StoredPath(line.mid(7));
        else if (line.startsWith(QLatin1String("# PROP File_Type ")))
            LastEntry().kind = KindOfWord(line.mid(17));
        else if (line.startsWith(QLatin1String("# PROP Rebuild "))) {
            int flag = 0;
            ScanInt(line.mid(15), flag);
            LastEntry().rebuild = flag;
        }
        return true;
    }

    bool ProjectLine(const QString& line) {
        if (line.startsWith(QLatin1String("# Begin CFG \""))) {
            // The constructor sets the defaults first, so a field whose key the block lacks keeps
            // its default, apart from the target.
            CPrjConfiguration configuration(GetQuotedField(line, 1), QString());
            if (configuration.name.isEmpty() || !SerializeConfigurationBlock(in_, configuration))
                return false;
            QList<CPrjConfiguration>& configurations = project_.Configurations();
            // Blocks overwrite the configurations already present, in order, and further ones are
            // appended: with "Debug" and "Release" from CreateNew, three blocks replace both and
            // add one.
            if (configurationsRead_ < configurations.size())
                configurations[configurationsRead_] = configuration;
            else
                configurations.append(configuration);
            ++configurationsRead_;
            return true;
        }
        // A group still open at either line means that the groups are not balanced.
        if (line == QLatin1String("# Begin Target") || line == QLatin1String("# End Target"))
            return openFolders_.isEmpty();
        if (line.startsWith(QLatin1String("# Begin Group \""))) {
            // The parent is worked out before the new index is pushed, so it is the enclosing
            // folder. AppendEntry is used because AddEntry would add nothing for an empty folder
            // name and would set the rebuild flag.
            openFolders_.append(
                project_.AppendEntry(ProjectEntry{GetQuotedField(line, 1), kSourceFolder, 0, InnermostFolder()}));
            return true;
        }
        if (line == QLatin1String("# End Group")) {
            if (openFolders_.isEmpty())
                return false;
            openFolders_.removeLast();
            return true;
        }
        if (line == QLatin1String("# Begin Source File")) {
            project_.AppendEntry(ProjectEntry{QString(), kSourceOther, 0, InnermostFolder()});
            inSourceFile_ = true;
        }
        return true;
    }

    bool EndProject() {
        QList<CPrjConfiguration>& configurations = project_.Configurations();
        // Configurations that no block replaced are removed: with two present and one block read,
        // the second goes. One is kept when there was no block at all, so that index 0 still has
        // something to select.
        const int keep = configurationsRead_ == 0 ? 1 : configurationsRead_;
        while (configurations.size() > keep)
            configurations.removeLast();
        project_.SetActiveConfiguration(0);
        return true;
    }

    CProject& project_;
    ProjectLineReader& in_;
    int configurationsRead_ = 0;
    QList<int> openFolders_;
    bool inSourceFile_ = false;
};

}  // namespace

namespace {

// The first four bytes are compared raw, so a file that starts with a
// byte-order mark is no project file.
bool LoadProject(CProject& project, Archive& archive) {
    char start[4];
    if (archive.Read(start, 4) != 4 || QByteArray(start, 4) != "# Ve")
        return false;
    ProjectLineReader in(archive);
    return ProjectTextReader(project, in).Read();
}

}  // namespace

// When loading, `error` is not set and the result alone tells. When storing, the whole text exists
// before the archive gets a byte, so a refused project writes nothing.
bool SerializeProjectFile(CProject& project, Archive& archive, QString* error) {
    if (archive.IsLoading())
        return LoadProject(project, archive);
    QByteArray bytes;
    QString reason;
    if (!WriteProjectText(project, bytes, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    archive.Write(bytes);
    return true;
}

bool ReadProjectText(CProject& project, const QByteArray& bytes) {
    // QBuffer reads from `content` itself, so the copy has to outlive the archive. An ArchiveError
    // passes through to the caller here, unlike in ReadProjectFile.
    QByteArray content = bytes;
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    Archive archive(buffer, Archive::Load, 4096);
    return LoadProject(project, archive);
}

bool ReadProjectFile(CProject& project, const QString& path, QString& error) {
    // Asked before opening, because opening a pipe for reading can block until something writes to
    // it.
    if (!IsRegularFile(path)) {
        error = QStringLiteral("Not a regular file: ") + path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Keeps two failures apart: a text that can be read but is no project gives the resource
    // message with the path, while an ArchiveError gives its own text.
    try {
        Archive archive(file, Archive::Load, 4096);
        if (LoadProject(project, archive))
            return true;
        error = FormatText(LoadResString(kNotAProjectString), {path});
    } catch (const ArchiveError& e) {
        error = path + QStringLiteral(": ") + QString::fromStdString(e.what());
    }
    return false;
}

bool WriteProjectFile(const CProject& project, const QString& path, QString& error) {
    QByteArray bytes;
    // The text is complete before the file is touched, so a project that cannot be stored leaves
    // an existing file as it was.
    if (!WriteProjectText(project, bytes, error))
        return false;
    return WriteFileAtomically(
        path, [&bytes](QIODevice& device) { device.write(bytes); }, &error);
}
