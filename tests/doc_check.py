#!/usr/bin/env python3
"""The shipped documents against themselves and against the console's code.

  doc_check.py links DOC_ROOT
      Every relative link and image in every Markdown file below DOC_ROOT
      (a package's /usr/share/doc/PACKAGE, the Windows zip with its
      README.txt) names a file below DOC_ROOT, and
      a link's #fragment names a heading of that file, as GitHub makes its
      anchors.

  doc_check.py error-texts ERROR_TEXT_CPP GUIDE NETWORK_FOLDERS JA_PAGE EN_PAGE
      The console's error texts, read from its own table (error_text.cpp),
      against the administrator's guide, the network-folders page and the
      NivaraDesk(1) pages (rendered by man, as text): each of the guide's
      two tables (Japanese, English) lists every named text of the console
      and the same I/O codes, each as the console shows it with its code and
      one English meaning; both manual pages give every one of them with
      that meaning; every console text anywhere in these documents is one
      the console shows.
Each fault is printed on one line; the status is 1 when there is any.
"""
import os
import re
import sys
import urllib.parse

faults = []


def fault(text):
    if text not in faults:
        faults.append(text)
        print("FAULT: " + text)


def without_code(markdown):
    """The text with fenced blocks and inline code spans blanked out."""
    markdown = re.sub(r"^```.*?^```", "", markdown, flags=re.S | re.M)
    return re.sub(r"`[^`\n]*`", "", markdown)


def anchors(markdown):
    """GitHub's anchors of a Markdown file's headings: lower case, anything
    but letters, digits, '_', '-' and spaces dropped, spaces as '-', a
    repeated anchor numbered."""
    seen = {}
    result = set(re.findall(r'<a (?:id|name)="([^"]+)"', markdown))
    for line in re.sub(r"^```.*?^```", "", markdown, flags=re.S | re.M).splitlines():
        heading = re.match(r"^#{1,6} +(.*?) *#* *$", line)
        if not heading:
            continue
        text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading.group(1)).replace("`", "")
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


LINK = re.compile(r"!?\[[^\]]*\]\(<?([^)\s>]+)>?(?: +\"[^\"]*\")?\)")


def check_links(root):
    root = os.path.realpath(root)
    texts = {}
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(".md") or name == "README.txt":
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    texts[path] = f.read()
    if not texts:
        fault(f"no Markdown file below {root}")
    for path, text in sorted(texts.items()):
        shown = os.path.relpath(path, root)
        for target in LINK.findall(without_code(text)):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # a web address or mail: not the package's to carry
            file_part, _, fragment = target.partition("#")
            file_part = urllib.parse.unquote(file_part)
            linked = os.path.realpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if os.path.commonpath([root, linked]) != root:
                fault(f"{shown}: the link {target} leaves the package's documents")
            elif not os.path.exists(linked):
                fault(f"{shown}: the link {target} names no file in the package")
            elif fragment and linked.endswith(".md"):
                if urllib.parse.unquote(fragment) not in anchors(texts.get(linked, "")):
                    fault(f"{shown}: the link {target} names no heading of {os.path.relpath(linked, root)}")


def console_table(error_text_cpp):
    """code -> the text the console's box shows (the error report adds its '.')."""
    with open(error_text_cpp, encoding="utf-8") as f:
        source = f.read()
    table = {int(code): text + "." for code, text in
             re.findall(r'case (\d+):(?:[ \t]*//[^\n]*)?\s*return "([^"]+)";', source)}
    if not table:
        fault(f"{error_text_cpp}: no case N: return \"text\"; found")
    if 'return "I/O エラー (" + std::to_string(code) + ")";' not in source:
        fault(f"{error_text_cpp}: the text for a code without a name is no longer \"I/O エラー (N)\"")
    return table


def shown_text(table, code):
    return table.get(code, f"I/O エラー ({code})")


def guide_tables(guide, table):
    """The guide's error tables, one per language: rows | text | code | English |."""
    sections = re.split(r"^## ", guide, flags=re.M)
    tables = []
    for section in sections:
        rows = {}
        for text, code, english in re.findall(r"^\| ([^|]+?) \| (\d+) \| ([^|]+?) \|", section, flags=re.M):
            code = int(code)
            if text != shown_text(table, code):
                fault(f"the guide shows code {code} as \"{text}\"; the console shows \"{shown_text(table, code)}\"")
            rows[code] = english
        if rows:
            tables.append(rows)
    if len(tables) != 2:
        fault(f"the guide has {len(tables)} tables of the console's error texts, not one per language")
        return {}
    japanese, english = tables
    if japanese != english:
        fault(f"the guide's two error tables differ: {sorted(japanese.items())} against {sorted(english.items())}")
    for code in sorted(table):
        for rows in tables:
            if code not in rows:
                fault(f"the guide does not explain the console's text \"{table[code]}\" ({code})")
    return english


def normal(text):
    return re.sub(r"\s+", " ", text.replace("\u00ad", ""))


def check_mentions(name, text, table, explained):
    """Every console text in a document is one the console shows, and every
    I/O code it names is one the guide explains."""
    for code in re.findall(r"I/O エラー \((\d+)\)", text):
        code = int(code)
        if code in table:
            fault(f"{name}: \"I/O エラー ({code})\": the console shows \"{table[code]}\" for {code}")
        elif code not in explained:
            fault(f"{name}: \"I/O エラー ({code})\" is not in the guide's table")
    for code, shown in table.items():
        bare = shown[:-1]
        for found in re.finditer(re.escape(bare), text):
            if not text.startswith(shown, found.start()):
                fault(f"{name}: \"{bare}\" without the console's \".\" ({code})")


def check_page(name, page, table, explained, japanese):
    page = normal(page)
    for code, english in sorted(explained.items()):
        wanted = f"({code}, {english})" if japanese else f"{english} ({code})"
        if wanted not in page:
            fault(f"{name} lacks {wanted}")
        if japanese and shown_text(table, code) not in page:
            fault(f"{name} lacks \"{shown_text(table, code)}\"")
    listed = {int(code) for code in re.findall(r"\((\d+), [A-Z]", page)} if japanese else \
        {int(code) for code in re.findall(r"[a-z.] \((\d+)\)", page)}
    for code in sorted(listed - set(explained)):
        fault(f"{name} explains code {code}, which the guide does not")


def check_error_texts(error_text_cpp, guide_path, network_path, ja_page_path, en_page_path):
    table = console_table(error_text_cpp)
    documents = {}
    for path in (guide_path, network_path, ja_page_path, en_page_path):
        with open(path, encoding="utf-8") as f:
            documents[path] = f.read()
    explained = guide_tables(documents[guide_path], table)
    for path in (guide_path, network_path, ja_page_path):
        check_mentions(os.path.basename(path), normal(documents[path]), table, explained)
    # The network-folders page's own table says the same as the guide's.
    for text, code, english in re.findall(r"^\| ([^|]+?) \| (\d+) \| ([^|]+?) \|", documents[network_path],
                                          flags=re.M):
        if text != shown_text(table, int(code)) or explained.get(int(code)) != english:
            fault(f"network-folders.md: \"{text}\" ({code}) \"{english}\" is not the guide's row")
    check_page("NivaraDesk(1) in Japanese", documents[ja_page_path], table, explained, japanese=True)
    check_page("NivaraDesk(1) in English", documents[en_page_path], table, explained, japanese=False)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "links":
        check_links(sys.argv[2])
    elif len(sys.argv) == 7 and sys.argv[1] == "error-texts":
        check_error_texts(*sys.argv[2:])
    else:
        print(__doc__, file=sys.stderr)
        return 64
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
