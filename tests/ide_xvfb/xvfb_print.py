#!/usr/bin/env python3
"""Runs `Velix long.hop data.tbl` under Xvfb as a user would: the table, five
columns 430 pixels wide in all in a window far wider, prints to a PDF file
on one page with its columns at their own widths, side by side; then with
the source (300 lines) active File/Print Preview shows the pages, Escape closes it; File/Print Setup shows the page
setup and is closed again; Ctrl+P opens the print dialog,
whose output file is typed in, and Print writes the PDF file: every page but
the last as full as the first, the first line on page 1, the last line on
the last page. Screenshots go to the folder given as the second argument."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import (count_colour, end_session, focus, key, leave, screenshot_when,  # noqa: E402
                          settled_screenshot, shown, start_program, start_session, type_path, wait_for, wait_until_closed, window_with_keyboard,
                          with_fresh_display)

LINES = 300
# The table: five columns of 86 pixels each, 86/100 inch on paper.
COLUMNS = ["Alpha", "Beta", "Gamma", "Delta", "Epsilon"]
TABLE = ",".join("%s[STRING LEN=86]" % name for name in COLUMNS) + "\n" + "".join(
    ",".join("%s%d" % (name[0].lower(), row) for name in COLUMNS) + "\n" for row in range(3))
# The grey around the pages of the preview.
PREVIEW_BACKGROUND = "srgb(160,160,164)"


def line_text(n):
    return "line %03d of the source" % n


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(next(line for line in info.splitlines() if line.startswith("Pages:")).split()[1])


def pdf_page_lines(path, page):
    text = subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), path, "-"],
                          capture_output=True, text=True, check=True).stdout
    return [line.strip() for line in text.splitlines() if line.strip()]


def written_pdf(path):
    """The page count once the file is whole (poppler reads it)."""
    def whole():
        if not os.path.isfile(path):
            return None
        try:
            return pdf_pages(path)
        except (subprocess.CalledProcessError, StopIteration):
            return None
    return wait_for(whole, "%s was not written" % path)


def print_to(pdf, env, screens, name):
    """Ctrl+P, the output file typed in, Print; answers the page count."""
    key(env, "ctrl+p")
    window_with_keyboard("Print", env)
    key(env, "alt+f")
    key(env, "ctrl+a")
    type_path(env, pdf)
    settled_screenshot(os.path.join(screens, name), env)
    key(env, "Return")
    return written_pdf(pdf)


def check_table(pdf, env, screens):
    """The table printed from the print dialog: one page, the header and the
    rows in their columns, the columns as close as on the screen."""
    pages = print_to(pdf, env, screens, "print-table-dialog.png")
    lines = pdf_page_lines(pdf, 1)
    assert pages == 1, "a table 430 pixels wide printed on %d pages:\n%s" % (pages, "\n".join(lines))
    assert lines[0].split() == COLUMNS, "the header printed as %r" % lines[0]
    assert lines[3].split() == ["a2", "b2", "g2", "d2", "e2"], "the last row printed as %r" % lines[3]
    # The columns stand as far apart on paper as on the screen: the fifth
    # begins within the first 70 characters of the line, not at its end.
    assert lines[0].index("Epsilon") < 70, "the last column stands apart: %r" % lines[0]
    # The page as a picture beside the screenshots, for a look.
    subprocess.run(["pdftoppm", "-r", "50", "-singlefile", "-png", pdf, os.path.join(screens, "print-table-page")],
                   check=False)


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-files-")
    source = os.path.join(work, "long.hop")
    table = os.path.join(work, "data.tbl")
    pdf = os.path.join(work, "printed.pdf")
    with open(source, "w") as text:
        text.write("\n".join(line_text(n) for n in range(1, LINES + 1)) + "\n")
    with open(table, "w") as text:
        text.write(TABLE)
    process = start_program([program, source, table], env)
    try:
        window = window_with_keyboard("data.tbl", env)
        check_table(os.path.join(work, "table.pdf"), env, screens)
        focus(window, env)
        key(env, "ctrl+F4")
        window = window_with_keyboard("long.hop", env)

        # File, Print Preview: the pages side by side, then closed again.
        key(env, "alt+f", "v")
        preview = window_with_keyboard("Print Preview", env)
        # The progress window goes, then the pages are drawn on their grey.
        wait_for(lambda: not shown("^Printing ", env), "the progress window stayed")
        picture = os.path.join(screens, "print-preview.png")
        screenshot_when(picture, env, lambda shot: count_colour(shot, PREVIEW_BACKGROUND, env) > 50000,
                        "the preview did not show its pages")
        settled_screenshot(picture, env)
        key(env, "Escape")
        wait_until_closed(preview, env)
        focus(window, env)

        # File, Print Setup: the page setup of the printer, closed again.
        key(env, "alt+f", "r")
        setup = window_with_keyboard("Page Setup", env)
        settled_screenshot(os.path.join(screens, "print-setup.png"), env)
        key(env, "Escape")
        wait_until_closed(setup, env)
        focus(window, env)

        # Ctrl+P: the output file typed in, Print.
        pages = print_to(pdf, env, screens, "print-dialog.png")
        focus(window, env)
        settled_screenshot(os.path.join(screens, "printed.png"), env)

        first = pdf_page_lines(pdf, 1)
        last = pdf_page_lines(pdf, pages)
        per_page = len(first)
        assert pages > 1, "300 lines printed on %d page" % pages
        assert first[0] == line_text(1), "page 1 begins %r" % first[:2]
        assert last[-1] == line_text(LINES), "the last page ends %r" % last[-2:]
        assert pages == (LINES + per_page - 1) // per_page, \
            "%d pages of %d lines for %d lines" % (pages, per_page, LINES)
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("print preview and print to PDF passed (%d pages); screenshots in" % pages, screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
