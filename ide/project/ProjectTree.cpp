/*
 * Turns the project's flat list of entries, in which an entry names its parent by index, into an
 * order a tree can be filled in, and settles which picture, menu commands and drops go with an
 * entry. BuildProjectTree asks ValidParent for each step upwards, and this may write corrected
 * parents back to the project, so the result and the project agree afterwards. CanMoveEntry only
 * reads the project and must cope with bad parents itself. The part line functions are pure text
 * readers: ParsePartLine takes the letter and name, PartKindOfLetter maps the letter, and
 * ParsePartLocation reads what follows.
 */
#include "project/ProjectTree.h"

#include <QSet>

#include "project/Project.h"
#include "res/CommandTable.h"

namespace {

// The parent an entry is put under: one outside the entries, or one whose
// chain of parents comes back to the entry, becomes the root.
int ValidParent(CProject& project, int entry) {
    const int count = project.GetEntryCount();
    int parent = project.GetParent(entry);
    if (parent < 0 || parent >= count) {
        project.SetParent(entry, 0);
        return 0;
    }
    // The set starts with the entry itself, so a chain leading back to it is caught, and so is a
    // circle further up that never meets it. With 3 under 5 and 5 under 3, asking for 3 moves it
    // to the root; asking for 5 afterwards finds the sound chain 5, 3, 0 and leaves it alone.
    QSet<int> seen{entry};
    for (int up = parent; up != 0; up = project.GetParent(up)) {
        if (up < 0 || up >= count || seen.contains(up)) {
            project.SetParent(entry, 0);
            return 0;
        }
        seen.insert(up);
    }
    return parent;
}

}  // namespace

QList<ProjectTreeItem> BuildProjectTree(CProject& project) {
    const int count = project.GetEntryCount();
    QList<ProjectTreeItem> items;
    if (count == 0)
        return items;
    // The root is marked as placed before the passes, so every climb ends there at the latest.
    QList<bool> placed(count, false);
    placed[0] = true;
    items.append({0, -1});
    for (const bool folders : {true, false}) {
        int i = 1;
        while (i < count) {
            const bool inPass = (project.GetEntryKind(i) == kSourceFolder) == folders;
            if (!inPass || placed[i]) {
                ++i;
                continue;
            }
            // Up the parents until one has its item; that one's child goes in.
            int entry = i;
            int parent = ValidParent(project, entry);
            // This ends because ValidParent has already cut any circle above the entry. The kind
            // is not checked on the way up, so a parent goes in before its child whichever pass it
            // belongs to.
            while (!placed[parent]) {
                entry = parent;
                parent = ValidParent(project, entry);
            }
            // Only the topmost unplaced ancestor is added per round. Say folder 2 lies in folder
            // 5, which lies in the root: at i = 2 the climb adds {5, 0} and restarts at 1, and
            // when i is 2 again {2, 5} follows. Without the restart entry 2 would be passed over.
            items.append({entry, parent});
            placed[entry] = true;
            // A parent taken early starts the pass again.
            i = entry == i ? i + 1 : 1;
        }
    }
    return items;
}

int ProjectPicture(SourceType kind) {
    switch (kind) {
    case kSourceProjectFile: return 0;
    case kSourceFolder: return 1;
    case kSourceVelix:
    case kSourceFortran:
    case kSourceC:
    case kSourceHeader:
    case kSourceCHeader:
    case kSourceVelixHeader:
    case kSourceOther: return kind;
    }
    return 8;
}

int KindOfProjectPicture(int picture) {
    if (picture == 0)
        return kSourceProjectFile;
    // Picture 2 is an expanded folder, although 2 as a kind is the project file, so the two
    // numberings must not be mixed.
    if (picture == 1 || picture == 2)
        return kSourceFolder;
    if (picture >= 3 && picture <= 9)
        return picture;
    return kSourceOther;
}

QList<int> ProjectMenuCommands(int kind, bool projectOpen) {
    switch (kind) {
    case 0: return {};
    case kSourceFolder: return {ID_POPUP_ADD_FILES, ID_POPUP_NEW_FOLDER, ID_POPUP_REMOVE, 0, ID_POPUP_PROPERTIES};
    case kSourceProjectFile:
        if (!projectOpen)
            return {ID_POPUP_NEW_PROJECT, ID_POPUP_OPEN_PROJECT};
        return {ID_POPUP_NEW_PROJECT,   ID_POPUP_OPEN_PROJECT, ID_POPUP_CONFIGURE,
                ID_POPUP_ADD_FILES,     ID_POPUP_NEW_FOLDER,   ID_POPUP_SETTINGS,
                ID_POPUP_CLOSE_PROJECT, ID_POPUP_OPEN_OUTPUT,  0,
                ID_POPUP_PROPERTIES};
    case kSourceVelix:
        return {ID_POPUP_OPEN, ID_POPUP_COMPILE, ID_POPUP_OPEN_OUTPUT, ID_POPUP_REMOVE, 0, ID_POPUP_PROPERTIES};
    // Headers, Fortran and C sources end here too: they can be opened and removed, but only a
    // Velix source offers compiling.
    default: return {ID_POPUP_OPEN, ID_POPUP_REMOVE, 0, ID_POPUP_PROPERTIES};
    }
}

bool CanMoveEntry(const CProject& project, int dragged, int target) {
    const int count = project.GetEntryCount();
    // Entry 0 is the root and can be a target but never be dragged.
    if (dragged <= 0 || dragged >= count || target < 0 || target >= count || dragged == target)
        return false;
    if (target != 0 && project.GetEntryKind(target) != kSourceFolder)
        return false;
    // The target must not lie inside the dragged entry.
    QSet<int> seen;
    // The project is const here, so a circle or stray parent cannot be repaired; the range test
    // and the set end the walk instead. Dragging 2 onto 4, which lies in 2, visits 4 and then 2
    // and is refused.
    for (int up = target; up > 0 && up < count && !seen.contains(up); up = project.GetParent(up)) {
        if (up == dragged)
            return false;
        seen.insert(up);
    }
    return true;
}

int PartKindOfLetter(QChar letter) {
    switch (letter.unicode()) {
    case 'M': return 10;
    case 'D': return 11;
    case 'T': return 12;
    case 'S': return 13;
    case 'F': return 14;
    case 'I': return 15;
    case 'C': return 16;
    default: return 0;
    }
}

bool ParsePartLine(const QString& text, QChar& letter, QString& name) {
    if (text.size() <= 4 || text[2] != QLatin1Char(' '))
        return false;
    const qsizetype end = text.indexOf(QLatin1Char('>'), 3);
    // Covers both a missing '>' (-1) and an empty name (3). The outputs are untouched on failure.
    if (end <= 3)
        return false;
    letter = text[1];
    name = text.mid(3, end - 3);
    return true;
}

bool ParsePartLocation(const QString& text, QString& file, int& line) {
    if (text.size() <= 3)
        return false;
    // For "<M main><12 a.hop>" the search finds the second '<' at 8, the digits give 12, and the
    // blank at 11 and the '>' at 17 enclose "a.hop".
    const qsizetype open = text.indexOf(QLatin1Char('<'), 4);
    if (open < 0)
        return false;
    qsizetype at = open + 1;
    qsizetype digits = at;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to ASCII.
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    bool ok = false;
    const int number = text.mid(at, digits - at).toInt(&ok);
    if (!ok)
        return false;
    // Only the first blank separates, so a file name may contain blanks itself.
    const qsizetype blank = text.indexOf(QLatin1Char(' '), digits);
    if (blank < 0)
        return false;
    const qsizetype close = text.indexOf(QLatin1Char('>'), blank + 1);
    if (close < 0)
        return false;
    file = text.mid(blank + 1, close - blank - 1);
    line = number;
    return !file.isEmpty();
}
