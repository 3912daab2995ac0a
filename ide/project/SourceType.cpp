/*
 * Maps the kinds of project entries to and from file extensions and to lines of string resources.
 * The mappings are independent tables, so a new kind has to be entered in each of them and in the
 * range that IsValidSourceType checks. Going from extension to kind and back does not restore the
 * extension: "x.cpp" gives kSourceC, whose default is "c".
 */
#include "project/SourceType.h"

#include "platform/SharedHelpers.h"

bool IsValidSourceType(int kind) { return kind >= kSourceTypeFirst && kind <= kSourceTypeLast; }

SourceType GetSourceTypeByExtension(const QString& path) {
    const QString name = GetFileName(path);
    // Only the last dot counts and case does not: "a.b.HOP" is a Velix source. A name without a
    // dot is kSourceOther.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return kSourceOther;
    const QString extension = name.mid(dot).toLower();
    if (extension == QLatin1String(".hop"))
        return kSourceVelix;
    if (extension == QLatin1String(".hin"))
        return kSourceVelixHeader;
    for (const char* fortran : {".f", ".for", ".fmp", ".qts"})
        if (extension == QLatin1String(fortran))
            return kSourceFortran;
    for (const char* c : {".c", ".cc", ".cpp", ".cu"})
        if (extension == QLatin1String(c))
            return kSourceC;
    for (const char* header : {".h", ".hpp", ".inl"})
        if (extension == QLatin1String(header))
            return kSourceCHeader;
    return kSourceOther;
}

QString GetSourceTypeExtension(SourceType kind) {
    switch (kind) {
    case kSourceFolder:
    case kSourceOther: return QString();
    case kSourceProjectFile: return QStringLiteral("prn");
    case kSourceVelix: return QStringLiteral("hop");
    case kSourceFortran: return QStringLiteral("for");
    case kSourceC: return QStringLiteral("c");
    case kSourceHeader:
    case kSourceCHeader: return QStringLiteral("h");
    case kSourceVelixHeader: return QStringLiteral("hin");
    }
    return QString();
}

int GetDefaultFolderLine(SourceType kind) {
    switch (kind) {
    case kSourceVelix: return 1;
    case kSourceFortran: return 2;
    case kSourceC: return 3;
    // All three header kinds share one folder.
    case kSourceHeader:
    case kSourceCHeader:
    case kSourceVelixHeader: return 4;
    case kSourceFolder:
    case kSourceProjectFile:
    case kSourceOther: return 0;
    }
    return 0;
}

int GetSourceTypeNameLine(SourceType kind) {
    switch (kind) {
    case kSourceProjectFile: return 0;
    case kSourceFolder: return 1;
    case kSourceVelix: return 2;
    case kSourceVelixHeader: return 3;
    case kSourceFortran: return 4;
    case kSourceC: return 5;
    case kSourceHeader: return 6;
    case kSourceCHeader: return 7;
    case kSourceOther: return 8;
    }
    return 8;
}

SourceType GetSourceTypeOfNameLine(int line) {
    // clang-format off
    static const SourceType kinds[] = {kSourceVelix, kSourceVelixHeader, kSourceFortran, kSourceC,
                                       kSourceHeader, kSourceCHeader, kSourceOther};
    // clang-format on
    return line >= 2 && line <= 8 ? kinds[line - 2] : kSourceOther;
}
