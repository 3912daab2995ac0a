/*
 * Gathers the names that a run of commands reads and writes, and tells whether two such runs may
 * clash over data. AddCommands walks the commands and hands their text to AddStatement, AddReads
 * or AddName; NamesInText cuts the text into upper-case names, and AddName files each one under
 * reads or writes. Private names are dropped on the way in, so a work share's private list must be
 * known before its body is scanned. A command that is not understood sets everything_, which ends
 * the scan. ConflictsWith then compares the finished sets of two objects.
 */
#include "codegen/OpenMPAccess.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>
#include <utility>

#include "codegen/CLexical.h"
#include "codegen/Commands.h"

namespace {

// Region and state commands write no statements of their own: those that
// may change the region, and the others.
bool IsOpenMPStateOrRegion(const Command& command) {
    // AddCommands asks this last: a command listed here counts as touching no data, while one left
    // out makes the whole stretch touch everything.
    return ChangesOpenMPRegion(command) || dynamic_cast<const CommandOpenMP_WaitAble*>(&command) ||
           dynamic_cast<const CommandOpenMP_Critical*>(&command) ||
           dynamic_cast<const CommandOpenMP_EndCritical*>(&command) ||
           dynamic_cast<const CommandOpenMP_EnsureNotParallelOrSingle*>(&command) ||
           dynamic_cast<const CommandOpenMP_PushState*>(&command) ||
           dynamic_cast<const CommandOpenMP_SetWait*>(&command) ||
           dynamic_cast<const CommandOpenMP_SetWaitIfTouched*>(&command) ||
           dynamic_cast<const CommandOpenMP_AddPrivateVar*>(&command) ||
           dynamic_cast<const CommandOpenMP_AddLocalPrivateVar*>(&command);
}

// The end of the number starting at `at`: digits, a fraction, an exponent
// (E or D) and C's suffixes; a dot followed by a letter is Fortran's
// operator (1.AND.) and not part of the number.
size_t NumberEnd(const std::string& text, size_t at) {
    auto digits = [&text](size_t i) {
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        return i;
    };
    // The letter counts only with a digit after it, past an optional sign: the E of 1.EQ.2 starts
    // no exponent, the D of 1.D0 does.
    auto exponentAt = [&text](size_t i) {
        if (i >= text.size() || !std::strchr("eEdD", text[i]))
            return false;
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        return j < text.size() && IsDigit(text[j]);
    };
    // For 1.5D0 from 0: the digits end at 1, the fraction at 3, and the exponent takes D and 0,
    // giving 5. For 1.AND. the result is 1, so the dot is left to the caller.
    size_t i = digits(at);
    if (i < text.size() && text[i] == '.') {
        const bool next = i + 1 < text.size();
        if (next && IsDigit(text[i + 1]))
            i = digits(i + 1);
        else if (exponentAt(i + 1) || !next || !IsNameStart(text[i + 1]))
            ++i;
    }
    if (exponentAt(i)) {
        // exponentAt has already seen a digit further on, so reading text[i] after this step stays
        // inside the text.
        ++i;
        if (text[i] == '+' || text[i] == '-')
            ++i;
        i = digits(i);
    }
    while (i < text.size() && std::strchr("fFlLuU", text[i]) && (i + 1 >= text.size() || !IsNameChar(text[i + 1])))
        ++i;
    return i;
}

}  // namespace

// Also the first test of IsOpenMPStateOrRegion. Moving a command from here to that list leaves
// AddCommands as it is, but changes the answer for callers that ask about the region.
bool ChangesOpenMPRegion(const Command& command) {
    return dynamic_cast<const CommandOpenMP_EnsureParallel*>(&command) ||
           dynamic_cast<const CommandOpenMP_EnsureNotParallel*>(&command) ||
           dynamic_cast<const CommandOpenMP_EnsureNotSingle*>(&command) ||
           dynamic_cast<const CommandOpenMP_PopState*>(&command) ||
           dynamic_cast<const CommandOpenMP_Parallel*>(&command) ||
           dynamic_cast<const CommandOpenMP_EndParallel*>(&command) ||
           dynamic_cast<const CommandOpenMP_Do*>(&command) || dynamic_cast<const CommandOpenMP_EndDo*>(&command) ||
           dynamic_cast<const CommandOpenMP_Single*>(&command) ||
           dynamic_cast<const CommandOpenMP_EndSingle*>(&command);
}

std::string AccessKey(std::string name) {
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char may hold.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

std::set<std::string> NamesInText(const std::string& text) {
    std::set<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            // C escapes a quote with a backslash, Fortran doubles it.
            size_t j = i + 1;
            while (j < text.size()) {
                if (text[j] == '\\' && c == '"') {
                    j += 2;
                    continue;
                }
                if (text[j] == c) {
                    // A doubled quote stays inside the constant, so 'it''s' is passed over as one
                    // and yields no name S.
                    if (j + 1 < text.size() && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // With no closing quote, j has reached the end of the text, and this ends the outer
            // loop as well.
            i = j + 1;
        } else if (IsDigit(c)) {
            i = std::max(NumberEnd(text, i), i + 1);
        } else if (IsNameStart(c)) {
            size_t j = i;
            while (j < text.size() && IsNameChar(text[j]))
                ++j;
            // Names of functions are gathered too: MOD(i,2) gives MOD and I. As reads they meet
            // nothing unless the other stretch writes the same name.
            names.insert(AccessKey(text.substr(i, j - i)));
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

// Both lookups compare exact spelling, so the name must already have been through AccessKey. The
// private test comes first: a name that is both private and aliased is dropped.
void OpenMPAccess::AddName(const std::string& name, bool write) {
    if (privateNames_.count(name))
        return;
    // Aliased names share one key, so a write of one argument and a read of another meet, as they
    // must when both may lie in the same storage.
    const std::string key = aliasedNames_ && aliasedNames_->count(name) ? std::string("(aliased)") : name;
    (write ? writes_ : reads_).insert(key);
}

void OpenMPAccess::AddReads(const std::string& text) {
    for (const std::string& name : NamesInText(text))
        AddName(name, false);
}

void OpenMPAccess::AddWrites(const std::string& text) {
    for (const std::string& name : NamesInText(text))
        AddName(name, true);
}

void OpenMPAccess::AddStatement(const std::string& text) {
    // The spaces keep ==, <= and += from matching. A text such as x += y therefore has all its
    // names written, the stricter answer, since a write meets both reads and writes.
    const size_t assign = text.find(" = ");
    if (assign == std::string::npos) {
        AddWrites(text);
        return;
    }
    const std::string left = text.substr(0, assign);
    size_t end = 0;
    // Skips what stands before the first name, such as the star of *p.
    while (end < left.size() && !IsNameStart(left[end]))
        ++end;
    const size_t start = end;
    while (end < left.size() && IsNameChar(left[end]))
        ++end;
    if (start == end) {
        AddWrites(text);
        return;
    }
    AddName(AccessKey(left.substr(start, end - start)), true);
    AddReads(left.substr(end));
    AddReads(text.substr(assign + 3));
}

void OpenMPAccess::AddCommands(CommandPosition from, CommandPosition to, const std::set<std::string>& aliasedNames) {
    // Only the address is kept, so the caller's set must live through the scan.
    aliasedNames_ = &aliasedNames;
    // The first loop after a loop directive is the shared one, its variable private.
    bool sharedLoopNext = false;
    // Once everything_ is set, further names could not change the answer of ConflictsWith.
    for (CommandPosition at = from; at != to && !everything_; ++at) {
        const Command* command = at->get();
        if (!command)
            continue;
        if (const auto* expression = dynamic_cast<const CommandExpression*>(command)) {
            AddStatement(std::get<0>(expression->GetFields()));
        } else if (const auto* loop = dynamic_cast<const CommandFor*>(command)) {
            const IndexBounds& bounds = std::get<1>(loop->GetFields());
            const std::string variable = AccessKey(std::get<0>(loop->GetFields()));
            // The exchange clears the flag, so a loop nested in the shared one has its variable
            // recorded as a write, unless the directive lists it as private. The insertion must
            // precede AddName, which would otherwise record the shared variable.
            if (std::exchange(sharedLoopNext, false))
                privateNames_.insert(variable);
            AddName(variable, true);
            AddReads(bounds.GetLowerText() + " " + bounds.GetUpperText() + " " + std::get<2>(loop->GetFields()));
        } else if (const auto* loopEx = dynamic_cast<const CommandForEx*>(command)) {
            const auto& [variable, first, limit, relation, increment] = loopEx->GetFields();
            if (std::exchange(sharedLoopNext, false))
                privateNames_.insert(AccessKey(variable));
            AddName(AccessKey(variable), true);
            AddReads(first + " " + limit + " " + increment);
        } else if (const auto* variable = dynamic_cast<const CommandVariable*>(command)) {
            // A declaration; one in place with a value writes it there.
            const auto& [type, name, kind, initialValue, inPlace, bounds] = variable->GetFields();
            // A declaration without a value in place adds no access.
            if (inPlace) {
                AddName(AccessKey(name), true);
                AddReads(initialValue);
            }
        } else if (const auto* pointer = dynamic_cast<const CommandVariablePtr*>(command)) {
            const auto& [type, name, kind, initialValue, inPlace, bounds] = pointer->GetFields();
            if (inPlace) {
                AddName(AccessKey(name), true);
                AddReads(initialValue);
            }
        } else if (const auto* condition = dynamic_cast<const CommandIfThen*>(command)) {
            AddReads(std::get<0>(condition->GetFields()) + " " + std::get<2>(condition->GetFields()));
        } else if (const auto* oneLine = dynamic_cast<const CommandIf*>(command)) {
            AddReads(oneLine->GetLeft() + " " + oneLine->GetRight());
        } else if (const auto* workShare = dynamic_cast<const CommandOpenMP_WaitAble*>(command)) {
            for (const std::string& name : workShare->GetPrivateNames())
                privateNames_.insert(AccessKey(name));
            // Any other waitable command, such as a single, resets the flag, so the next loop's
            // variable is not taken for private.
            sharedLoopNext = dynamic_cast<const CommandOpenMP_Do*>(command) != nullptr;
        } else if (dynamic_cast<const CommandOpenMP_EndDo*>(command) ||
                   dynamic_cast<const CommandOpenMP_EndSingle*>(command)) {
            // After the work share the same names mean shared data again and must be recorded.
            privateNames_.clear();
        } else if (!dynamic_cast<const CommandComment*>(command) && !dynamic_cast<const CommandSpecComment*>(command) &&
                   !dynamic_cast<const CommandEndFor*>(command) && !dynamic_cast<const CommandElse*>(command) &&
                   !dynamic_cast<const CommandEndIf*>(command) && !dynamic_cast<const CommandLabel*>(command) &&
                   !dynamic_cast<const CommandGoto*>(command) && !IsOpenMPStateOrRegion(*command)) {
            // The cautious default: a command type not handled above conflicts with any stretch
            // that is not empty.
            everything_ = true;
        }
    }
}

bool OpenMPAccess::ConflictsWith(const OpenMPAccess& other) const {
    // Must come before the everything_ test: an empty stretch does not conflict even with one that
    // touches everything.
    if (Empty() || other.Empty())
        return false;
    if (everything_ || other.everything_)
        return true;
    auto meets = [](const std::set<std::string>& a, const std::set<std::string>& b) {
        return std::any_of(a.begin(), a.end(), [&b](const std::string& name) { return b.count(name) != 0; });
    };
    // Two stretches that only read the same name do not conflict, so the pair of read sets is not
    // compared.
    return meets(writes_, other.writes_) || meets(writes_, other.reads_) || meets(reads_, other.writes_);
}
