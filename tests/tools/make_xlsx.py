#!/usr/bin/python3
"""Writes a small .xlsx by hand, with what spreadsheet programs leave in a
workbook that writing libraries do not: formulas with their cached values,
merged title rows, inline and rich shared strings with phonetic guides, dates
as serial numbers under a date style, rows left out of the sheet.

Usage: make_xlsx.py OUT.xlsx SPEC
SPEC (a Python literal): {"rows": {"1": [cell, ...], "4": [...]}, "merge": ["A1:D1"], "date1904": False}
A cell is None, a string (shared string), a number, or an object:
{"inline": "text"}, {"f": "A2*2", "v": 5} (a number formula), {"f": "...", "s": "text"}
(a text formula), {"date": 45292} (serial under a date style), {"bool": True},
{"rich": ["run1", "run2"], "ph": "phonetic"}.
"""
import ast
import sys
import zipfile
from xml.sax.saxutils import escape


def col_name(i):
    name = ""
    i += 1
    while i:
        i, r = divmod(i - 1, 26)
        name = chr(65 + r) + name
    return name


def main():
    out, spec = sys.argv[1], ast.literal_eval(sys.argv[2])
    shared, index = [], {}

    def sst(xml_text):
        if xml_text not in index:
            index[xml_text] = len(shared)
            shared.append(xml_text)
        return index[xml_text]

    rows_xml = []
    for number in sorted(spec["rows"], key=int):
        cells = []
        for c, cell in enumerate(spec["rows"][number]):
            ref = f"{col_name(c)}{number}"
            if cell is None:
                continue
            if isinstance(cell, str):
                cells.append(f'<c r="{ref}" t="s"><v>{sst("<t>" + escape(cell) + "</t>")}</v></c>')
            elif isinstance(cell, bool):
                cells.append(f'<c r="{ref}" t="b"><v>{int(cell)}</v></c>')
            elif isinstance(cell, (int, float)):
                cells.append(f'<c r="{ref}"><v>{cell!r}</v></c>')
            elif "inline" in cell:
                cells.append(f'<c r="{ref}" t="inlineStr"><is><t>{escape(cell["inline"])}</t></is></c>')
            elif "f" in cell and "s" in cell:
                cells.append(f'<c r="{ref}" t="str"><f>{escape(cell["f"])}</f><v>{escape(cell["s"])}</v></c>')
            elif "f" in cell:
                cells.append(f'<c r="{ref}"><f>{escape(cell["f"])}</f><v>{cell["v"]!r}</v></c>')
            elif "date" in cell:
                cells.append(f'<c r="{ref}" s="1"><v>{cell["date"]!r}</v></c>')
            elif "bool" in cell:
                cells.append(f'<c r="{ref}" t="b"><v>{int(cell["bool"])}</v></c>')
            elif "rich" in cell:
                runs = "".join(f"<r><t>{escape(t)}</t></r>" for t in cell["rich"])
                ph = f'<rPh sb="0" eb="1"><t>{escape(cell["ph"])}</t></rPh>' if "ph" in cell else ""
                cells.append(f'<c r="{ref}" t="s"><v>{sst(runs + ph)}</v></c>')
        rows_xml.append(f'<row r="{number}">{"".join(cells)}</row>')
    merges = spec.get("merge", [])
    merge_xml = (f'<mergeCells count="{len(merges)}">' + "".join(f'<mergeCell ref="{m}"/>' for m in merges)
                 + "</mergeCells>") if merges else ""
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel_ns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/data.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} {rel_ns}><workbookPr date1904="{"1" if spec.get("date1904") else "0"}"/><sheets><sheet name="货品" sheetId="1" r:id="rId7"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/></Relationships>',
        "xl/styles.xml": f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {ns}><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>',
        "xl/sharedStrings.xml": f'<?xml version="1.0" encoding="UTF-8"?><sst {ns} count="{len(shared)}" uniqueCount="{len(shared)}">' + "".join(f"<si>{s}</si>" for s in shared) + "</sst>",
        "xl/worksheets/data.xml": f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns}><sheetData>{"".join(rows_xml)}</sheetData>{merge_xml}</worksheet>',
    }
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))


if __name__ == "__main__":
    main()
