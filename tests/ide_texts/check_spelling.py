#!/usr/bin/env python3
"""Checks the spelling of the environment's texts: every word of every string
literal in its sources (menus, dialogs, message boxes, the status bar,
tooltips and the lines it writes into the output window all come from them)
must be in the system's English word list or in the list of the system's
own words beside this script (allowed_words.txt).

    check_spelling.py IDE_FOLDER     checks the sources; exit 1 on a misspelling
    check_spelling.py --self-test    shows the checker planted faults first

Exits with 77 (a skipped test) when no word list is installed: Debian's
wamerican package gives /usr/share/dict/american-english.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WORD_LISTS = ["/usr/share/dict/american-english", "/usr/share/dict/words"]
SKIPPED = 77
EXTENSIONS = (".cpp", ".h", ".inc", ".def")
# Files whose literals are data that programs read, not texts for a person:
# the keywords the syntax colouring knows.
DATA_FILES = {"SyntaxColouring.cpp"}

WORD = re.compile(r"[A-Za-z]+(?:'[A-Za-z]+)*")
FORMAT = re.compile(r"%(?:\d+|[-+ #0]*\d*(?:\.\d+)?(?:l|ll|h)?[diouxXfeEgGcsp%])")
ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|[0-7]{1,3}|u[0-9A-Fa-f]{4}|.)")


def load_words(path):
    with open(path, encoding="utf-8", errors="replace") as words:
        return {line.strip().lower() for line in words if line.strip()}


def load_allowed():
    allowed = set()
    with open(os.path.join(HERE, "allowed_words.txt"), encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            allowed.update(word.lower() for word in line.split())
    return allowed


def literals(text):
    """(line, text) of each string literal of C++ source text, comments and
    character literals skipped; literals that only white space separates are
    joined, as the compiler joins them."""
    found = []
    i, line, n = 0, 1, len(text)
    joined_end = None  # index after the last literal, while only blanks follow
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i) or (text.startswith("#include", i) and (i == 0 or text[i - 1] == "\n")):
            while i < n and text[i] != "\n":
                i += 1
            joined_end = None
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            joined_end = None
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            joined_end = None
        elif c == '"':
            start_line = line
            j = i + 1
            while j < n and text[j] != '"':
                if text[j] == "\n":
                    break
                j += 2 if text[j] == "\\" else 1
            body = text[i + 1:j]
            if joined_end is not None and text[joined_end:i].strip() in ("", "u", "U", "L", "u8"):
                found[-1] = (found[-1][0], found[-1][1] + body)
            else:
                found.append((start_line, body))
            i = j + 1
            joined_end = i
        else:
            if not c.isspace() and not (c in "uUL8" and i + 1 < n and text[i + 1] in '"8'):
                joined_end = None
            i += 1
    return found


def shown_text(body):
    """The literal as a person reads it: escapes as blanks, no format
    specifiers, no accelerator marks."""
    text = ESCAPE.sub(lambda m: m.group(1) if m.group(1) in ('"', "'", "\\") else " ", body)
    text = FORMAT.sub(" ", text)
    return text.replace("&&", "\0").replace("&", "").replace("\0", "&")


def misspelled(text, words, allowed):
    """The words of the text that neither list knows. Words in capitals
    (acronyms, keywords of the file formats) and words with a capital inside
    (names of the program's parts) are names, not words."""
    wrong = []
    for word in WORD.findall(text):
        if word.isupper() or re.search(r"[a-z][A-Z]", word):
            continue
        lower = word.lower()
        base = lower[:-2] if lower.endswith("'s") else lower
        if lower in words or base in words or lower in allowed or base in allowed:
            continue
        wrong.append(word)
    return wrong


def check_tree(folder, words, allowed):
    faults = []
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith(EXTENSIONS) or name in DATA_FILES:
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for line, body in literals(text):
                for word in misspelled(shown_text(body), words, allowed):
                    faults.append("%s:%d: %r in \"%s\"" % (os.path.relpath(path, folder), line, word, body[:100]))
    return faults


def self_test(words, allowed):
    sample = ('// "Editior" in a comment is no text\n'
              'page(QStringLiteral("Editior"));\n'
              'box("Ask &whether bulid information " "for jumps");\n'
              'ok("&Save changes to %1?\\nThe file\'s text");\n'
              "char c = '\"'; ok(\"Open\");\n")
    found = [(line, w) for line, body in literals(sample) for w in misspelled(shown_text(body), words, allowed)]
    expected = [(2, "Editior"), (3, "bulid")]
    if found != expected:
        print("the checker found %r in the planted sample, not %r" % (found, expected))
        return 1
    print("the checker finds the planted misspellings and nothing else")
    return 0


def main():
    word_list = next((path for path in WORD_LISTS if os.path.isfile(path)), None)
    if word_list is None:
        print("no English word list (%s): install wamerican" % ", ".join(WORD_LISTS))
        return SKIPPED
    words = load_words(word_list)
    allowed = load_allowed()
    if sys.argv[1:] == ["--self-test"]:
        return self_test(words, allowed)
    faults = check_tree(sys.argv[1], words, allowed)
    for fault in faults:
        print(fault)
    if faults:
        print("%d words in texts are neither in %s nor in allowed_words.txt" % (len(faults), word_list))
        return 1
    print("every word of the texts is spelled as %s or allowed_words.txt has it" % word_list)
    return 0


if __name__ == "__main__":
    sys.exit(main())
